// The data folder chosen from Spectro.ini's path and where the library lies, and the
// chain of folders made for it.
#include "base/data_folder.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One line each: the ini path, the module folder, the maker's folder.
    const std::vector<std::string> parts = fuzz::Lines(data, size, 3);
    DataFolderInputs in;
    in.iniDataPath = parts[0];
    in.moduleFolder = parts[1];
    in.makerFolder = parts[2];
    in.commonAppData = "C:\\ProgramData";
    in.userName = "host";

    const DataFolderChoice choice = ChooseDataFolder(in);
    fuzz::Check(!choice.folder.empty() && choice.folder.back() == '\\', "a data folder without its backslash");
    for (const std::string& folder : FolderChain(choice.folder)) {
        fuzz::Check(!folder.empty() && folder.back() != '\\', "a chain folder ends with a backslash");
        fuzz::Check(choice.folder.compare(0, folder.size(), folder) == 0, "a chain folder outside the data folder");
    }
    FolderChain(parts[0]);
    return 0;
}
