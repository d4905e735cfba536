// Where the driver keeps its data, from where the library lies and what Spectro.ini says.
#include <gtest/gtest.h>

#include "base/data_folder.h"

namespace {

// The maker folder, the program data folder and the user name "alice" are the same for each row,
// so a row differs only in where the library lies and what the ini file says.
struct Case {
    const char* what;
    const char* moduleFolder;
    const char* iniPath;
    const char* folder;
    bool service;
    bool appLocal;
};

const char* const kMaker = "C:\\Program Files\\Common Files\\Dudarid";

// "E:\\Ignored" marks rows where the ini path must have no say. It pins the order of the rules:
// maker folder first, then device service, and the ini path only for app-local.
const Case kCases[] = {
    {"installed: library in the maker folder", "C:\\Program Files\\Common Files\\Dudarid", "E:\\Ignored",
     "C:\\Program Files\\Common Files\\Dudarid\\alice\\", false, false},
    {"installed: maker folder in another case", "c:\\program files\\COMMON FILES\\dudarid", "",
     "c:\\program files\\COMMON FILES\\dudarid\\alice\\", false, false},
    {"device service, case ignored", "D:\\Tools\\hubagentFOLDER", "E:\\Ignored", "C:\\ProgramData\\Dudarid\\",
     true, false},
    {"device service name alone does not count", "HubAgentFolder", "", "C:\\ProgramData\\Dudarid\\", false, true},
    {"app-local relative path", "D:\\Host", "Data", "C:\\ProgramData\\Data\\", false, true},
    {"app-local drive path gets a backslash", "D:\\Host", "E:\\Spectro", "E:\\Spectro\\", false, true},
    {"app-local drive path with backslash", "D:\\Host", "E:\\Spectro\\", "E:\\Spectro\\", false, true},
    {"app-local network path", "D:\\Host", "\\\\server\\share\\spectro", "\\\\server\\share\\spectro\\", false,
     true},
    {"app-local blanks only", "D:\\Host", "   ", "C:\\ProgramData\\Dudarid\\", false, true},
    {"app-local empty", "D:\\Host", "", "C:\\ProgramData\\Dudarid\\", false, true},
    {"app-local trimmed", "D:\\Host", "  E:\\Spectro  ", "E:\\Spectro\\", false, true},
};

TEST(DataFolder, RulesInOrder) {
    for (const Case& c : kCases) {
        // The fields are filled by position and all take text, so a changed field order would
        // still compile and mix them up.
        DataFolderInputs in{c.moduleFolder, kMaker, "C:\\ProgramData", c.iniPath, "alice"};
        DataFolderChoice out = ChooseDataFolder(in);
        EXPECT_EQ(out.folder, c.folder) << c.what;
        EXPECT_EQ(out.deviceServiceMode, c.service) << c.what;
        EXPECT_EQ(out.appLocalMode, c.appLocal) << c.what;
    }
}

TEST(DataFolder, UnsetCommonProgramFilesMeansAppLocal) {
    // An unset variable leaves just a backslash and the maker name as the maker path. The
    // library's folder cannot equal that, so the installed rule does not apply.
    DataFolderInputs in{"C:\\Program Files\\Common Files\\Dudarid", "\\Dudarid", "C:\\ProgramData", "", "bob"};
    EXPECT_TRUE(ChooseDataFolder(in).appLocalMode);
}

TEST(DataFolder, ChainListsEveryLevelOutermostFirst) {
    using V = std::vector<std::string>;
    // The drive root is no level of its own and the closing backslash adds none, so "C:\\a\\b\\"
    // gives two entries.
    EXPECT_EQ(FolderChain("C:\\a\\b\\"), (V{"C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(FolderChain("C:\\a\\"), (V{"C:\\a"}));
    EXPECT_EQ(FolderChain("\\\\srv\\share\\x\\y\\"), (V{"\\\\srv\\share\\x", "\\\\srv\\share\\x\\y"}));
    // Server and share together act as the root, so a bare share has no level to list.
    EXPECT_EQ(FolderChain("\\\\srv\\share\\"), V{});
}

}  // namespace
