// libFuzzer target: any bytes as a job source, loaded and compiled in both forms.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "jobs/job.h"
#include "jobs/job_compiler.h"

namespace {

// Writes each input to a file, loads it as a job and compiles that job twice, with Host giving the
// compiler fixed answers. Only the text flag changes between the two compilations, and both work
// on the same job object.
class Host : public JobCompileHost {
public:
    bool text = false;
    bool UsesTextForm() override { return text; }
    bool LampModeFromHeader() override { return false; }
    bool AskParam(const char*, int& value) override {
        value = 1;
        return true;
    }
    std::string SafeNarrow(const std::string& t) override { return t; }
};

// The static folder is made once per process, so later runs overwrite the same input file. If
// mkdtemp fails, /tmp itself is used.
const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/jobfuzzXXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/input.qjb";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    std::unique_ptr<CJob> job = CJob::CreateJob();
    if (!job) return 0;
    job->SetJobPaths(path);
    if (job->LoadJobSource()) {
        Host host;
        CompileJob(*job, 3, host);
        host.text = true;
        CompileJob(*job, 3, host);
    }
    return 0;
}
