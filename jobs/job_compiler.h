// The compiled job file: a job's name, options, tags and steps in the form the
// connected model takes, a text script of instrument commands or a binary file of
// fixed-size records. Only [Prompt] and [Measurement] sections become steps.
#pragma once

#include <string>

class CJob;

// What the compiler needs of the instrument, so that it stays free of the link.
class JobCompileHost {
public:
    virtual ~JobCompileHost() = default;
    // True when the model takes the text script rather than the binary file.
    virtual bool UsesTextForm() = 0;
    // True when the model takes its lamp mode from the job's [Header].
    virtual bool LampModeFromHeader() = 0;
    // The instrument's current value of a parameter ("ColorSpace", ...); false when it
    // could not answer.
    virtual bool AskParam(const char* name, int& value) = 0;
    // A prompt with its escapes resolved and only the bytes 0x20 to 0x7F other than
    // "?" left, for the binary file's text blocks.
    virtual std::string SafeNarrow(const std::string& text) = 0;
};

// The values a job leaves open are asked of the instrument; each getter asks only
// then, and falls back to the firmware's default when it cannot answer.
int GetColorSpaceParam(JobCompileHost& host, int jobValue);
int GetIllumObsParam(JobCompileHost& host, int jobValue);
int GetAverageParam(JobCompileHost& host, int jobValue);
int GetMeasLampModeParam(JobCompileHost& host, int jobValue);

// Where the compiled file of a source goes: beside it, the file name in lower case,
// a final ".qjb" becoming ".obj" and any other name getting ".obj" appended, so the
// source itself is never the output.
std::string CompiledJobPath(const std::string& sourcePath);

// Writes the compiled file of `job`; `standardBase` is the number of standards sent
// before this job's in the same transmission. 1 when the whole file was written.
// Fails without writing when the output path holds a folder or a file that is neither
// empty nor a compiled job; `failure` then receives a text that names the path and
// says why.
int CompileJob(const CJob& job, int standardBase, JobCompileHost& host, std::string* failure = nullptr);
