// Job sources written to a private temporary folder, loaded as AddJob loads them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "jobs/job.h"

// Gives a test a temporary folder for its job files, removed again when the object goes out of
// scope. LoadJobText writes a source into it and hands the path to a new CJob, so the JobFolder
// should outlive any use of those files.
class JobFolder {
public:
    JobFolder() {
        char pattern[] = "/tmp/jobtestXXXXXX";
        const char* made = mkdtemp(pattern);
        folder_ = made ? made : "/tmp";
    }
    ~JobFolder() {
        std::error_code ignored;
        // After a failed mkdtemp the folder is the shared /tmp, which must not be wiped. The
        // error_code overload reports a failed removal without throwing from the destructor.
        if (folder_ != "/tmp") std::filesystem::remove_all(folder_, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        std::string path = folder_ + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
        return path;
    }
    std::string Read(const std::string& path) const {
        // A file that cannot be opened reads the same as an empty one.
        std::string bytes;
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return bytes;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        fclose(f);
        return bytes;
    }
    const std::string& Path() const { return folder_; }

private:
    std::string folder_;
};

// Loads `text` as the job source "<name>"; `loaded` receives LoadJobSource's result.
inline std::unique_ptr<CJob> LoadJobText(const JobFolder& folder, const std::string& text, int* loaded = nullptr,
                                         const std::string& name = "job.qjb") {
    std::unique_ptr<CJob> job = CJob::CreateJob();
    // Without a job, the caller's loaded value stays as it was.
    if (!job) return job;
    job->SetJobPaths(folder.Write(name, text));
    int result = job->LoadJobSource();
    if (loaded) *loaded = result;
    return job;
}
