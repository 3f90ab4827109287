/*
 * Drives the engine's file service against a real directory tree under the system's temporary
 * folder and compares the outcome on disk. The fixture points the service of its own loop at three
 * folders below one unique root. Tests then call the service and check the result with plain
 * streams and directory listings, so a mistake in its own reading cannot hide one in its writing.
 * Failures half way through a write are produced by a hook that sees the offset reached. That hook
 * is static, shared by the whole process, and has to be cleared before anything else writes.
 */
#include "engine/files/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::CopyResult;
using engine::Files;
using engine::Folder;

namespace {

class FilesTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place, which is why it gets a mutable string and root_ is taken
    // from that string afterwards. Only "res" is created here; the service has to cope with "doc"
    // not existing yet, as the first write test expects success without creating it. If the
    // assertion fails, gtest skips the test body but still runs TearDown, with root_ empty.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vh-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "res");
        files().setResourceDir((root_ / "res").string());
        files().setDocumentsDir((root_ / "doc").string());
        files().setTempDir((root_ / "tmp").string());
    }
    // The hook is cleared here as well as in the tests, because a failed ASSERT leaves a test
    // before its own clearing line. The error_code form of remove_all keeps a failed clean-up from
    // throwing.
    void TearDown() override {
        Files::setWriteHook({});
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Tests rely on getting the same service each time: the folders set in SetUp must still hold
    // in later calls.
    Files& files() { return loop_.service<Files>(); }
    fs::path doc(const std::string& n) const { return root_ / "doc" / n; }

    // Reads past the service, straight from the disk. A missing file gives "" just like an empty
    // one, so an expectation of "" would not prove that the file exists.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Puts a file in place without the service, making parent folders and replacing old content.
    // The stream is a temporary, so it is closed and its bytes are handed to the system before the
    // function returns.
    static void plant(const fs::path& p, const std::string& content) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // Everything in the documents folder, so stray temporary files show.
    std::vector<std::string> docListing() const {
        // Directory order is unspecified, hence the sort before comparing. Dot files are listed
        // too, but subfolders are not entered. The iterator throws if "doc" does not exist, so
        // something must have been written or planted first.
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(root_ / "doc")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Finds the word anywhere in the lines the loop has kept, including those from earlier steps
    // of the same test, so the word must be particular to the message meant.
    bool consoleMentions(const std::string& word) {
        for (auto& l : loop_.consoleLines())
            if (l.find(word) != std::string::npos) return true;
        return false;
    }

    // gtest builds a new fixture for each test, so the loop and its services start afresh.
    // TearDown runs before the members are destroyed, so the loop is still alive when its folders
    // vanish.
    engine::Loop loop_;
    fs::path root_;
};

// 307200 bytes, enough for the write hook to be called at more than one offset. Old and new
// content use different letters, so any mixture of the two fails the comparison.
std::string bigText(char c) { return std::string(300 * 1024, c); }

// The second text is shorter on purpose: writing it over the first in place would leave
// "secondversion, longer".
TEST_F(FilesTest, WriteReplacesWholeFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(files().write(Folder::Documents, "settings.json", "first version, longer"));
    ASSERT_TRUE(files().write(Folder::Documents, "settings.json", "second"));
    EXPECT_EQ(slurp(doc("settings.json")), "second");
    EXPECT_EQ(files().read(Folder::Documents, "settings.json"), "second");
    EXPECT_EQ(docListing(), std::vector<std::string>{"settings.json"});
}

// The hook returns true to let the write go on and false to make it fail. Here offset 0 passes and
// the next offset fails, so new bytes have already gone out when the error comes. The final
// listing shows that the failed write also took its temporary file away.
TEST_F(FilesTest, FailedWriteLeavesOldFileWhole) {
    const std::string old = bigText('o');
    ASSERT_TRUE(files().write(Folder::Documents, "libro.json", old));
    // A disk error after the first chunk of the new content.
    Files::setWriteHook([](const std::string&, std::size_t offset) { return offset == 0; });
    EXPECT_FALSE(files().write(Folder::Documents, "libro.json", bigText('n')));
    Files::setWriteHook({});
    EXPECT_EQ(slurp(doc("libro.json")), old);
    EXPECT_EQ(docListing(), std::vector<std::string>{"libro.json"});
}

// A process killed while writing (half way, or with everything written but
// not yet renamed) leaves the previous file whole.
class FilesKillTest : public FilesTest, public ::testing::WithParamInterface<std::size_t> {};

// The parameter is the offset at which the writer dies. No listing is checked here, since a killed
// process cannot remove its temporary file; removeStaleTemporaries deals with those.
TEST_P(FilesKillTest, KilledWriterLeavesOldFileWhole) {
    const std::string old = bigText('o');
    const std::string next = bigText('n');
    ASSERT_TRUE(files().write(Folder::Documents, "ach.json", old));
    const std::size_t killAt = GetParam();

    // The child gets its own copy of the process, so the hook it sets does not exist in the
    // parent, whose later write runs undisturbed.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Files::setWriteHook([killAt](const std::string&, std::size_t offset) {
            // SIGKILL cannot be caught, so no destructor or clean-up code runs. The test uses >=
            // because offsets advance by chunk and need not land exactly on killAt.
            if (offset >= killAt) ::raise(SIGKILL);
            return true;
        });
        files().write(Folder::Documents, "ach.json", next);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // If the hook never fired, the child would finish the write and leave through _exit(0), and
    // this line would fail instead of the test passing for nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(slurp(doc("ach.json")), old);
    // A later write still works and replaces it.
    ASSERT_TRUE(files().write(Folder::Documents, "ach.json", next));
    EXPECT_EQ(slurp(doc("ach.json")), next);
}

// 64 KiB falls inside the content. 300 KiB equals the size of bigText, so it relies on the hook
// being called once more after the last byte; the two sizes must change together.
INSTANTIATE_TEST_SUITE_P(MidWriteAndBeforeRename, FilesKillTest,
                         ::testing::Values(std::size_t{64 * 1024}, std::size_t{300 * 1024}));

// 7 shares no factor with 256, so any 256 successive values of i * 7, cut to a byte, give every
// byte value once, zero and line breaks included. For example i = 37 gives 259, stored as 3.
TEST_F(FilesTest, CopyCopiesEveryByte) {
    std::string data;
    for (int i = 0; i < 200000; ++i) data.push_back(static_cast<char>(i * 7));
    plant(root_ / "res" / "Corvellan.sqlite", data);
    EXPECT_EQ(files().copy(Folder::Resource, "Corvellan.sqlite", Folder::Documents, "Corvellan.sqlite"),
              CopyResult::Ok);
    EXPECT_EQ(slurp(doc("Corvellan.sqlite")), data);
}

struct CopyFailure {
    const char* label;
    const char* source;       // in the resource folder
    const char* destination;  // in the documents folder
    bool failWrite;
    CopyResult expected;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of CopyFailure.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const CopyFailure& c, std::ostream* os) { *os << c.label; }

class FilesCopyFailureTest : public FilesTest, public ::testing::WithParamInterface<CopyFailure> {};

// Every case starts with the same two files in the documents folder and must end with exactly
// those, unchanged. "notadir" is a plain file, so a destination below it cannot be opened.
TEST_P(FilesCopyFailureTest, FailedCopyLeavesDestinationAsItWas) {
    const CopyFailure& c = GetParam();
    plant(root_ / "res" / "testi.json", bigText('s'));
    plant(doc("testi.json"), "player copy");
    plant(doc("notadir"), "a file where a folder is expected");
    if (c.failWrite) Files::setWriteHook([](const std::string&, std::size_t offset) { return offset == 0; });

    EXPECT_EQ(files().copy(Folder::Resource, c.source, Folder::Documents, c.destination), c.expected);
    Files::setWriteHook({});
    EXPECT_EQ(slurp(doc("testi.json")), "player copy");
    EXPECT_EQ(slurp(doc("notadir")), "a file where a folder is expected");
    auto listing = docListing();
    EXPECT_EQ(listing, (std::vector<std::string>{"notadir", "testi.json"}));
}

// The labels become part of the test names, so they must be unique and hold only letters, digits
// or underscores. The source "." names the resource folder itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilesCopyFailureTest,
    ::testing::Values(CopyFailure{"MissingSource", "missing.json", "testi.json", false, CopyResult::SourceOpenFailed},
                      CopyFailure{"SourceIsAFolder", ".", "testi.json", false, CopyResult::SourceOpenFailed},
                      CopyFailure{"UnwritableDestination", "testi.json", "notadir/testi.json", false,
                                  CopyResult::DestinationOpenFailed},
                      CopyFailure{"WriteError", "testi.json", "testi.json", true, CopyResult::WriteFailed}),
    [](const auto& info) { return std::string(info.param.label); });

// 0.5 has an exact binary form, so the loaded number can be compared for equality. The broken file
// stops inside a string. The last check finds nothing because the save went to the documents
// folder alone.
TEST_F(FilesTest, JsonRoundTripAndBadFiles) {
    nlohmann::json rec = {{"versione", "1.8.1"}, {"volumeSfx", 0.5}, {"easy", true}, {"lang", "it"}};
    ASSERT_TRUE(files().saveJson(Folder::Documents, "settings.json", rec));
    EXPECT_EQ(files().loadJson(Folder::Documents, "settings.json"), rec);

    plant(doc("broken.json"), "{\"versione\": \"1.8");
    plant(doc("empty.json"), "");
    EXPECT_FALSE(files().loadJson(Folder::Documents, "broken.json").has_value());
    EXPECT_FALSE(files().loadJson(Folder::Documents, "empty.json").has_value());
    EXPECT_FALSE(files().loadJson(Folder::Documents, "missing.json").has_value());
    EXPECT_FALSE(files().loadJson(Folder::Resource, "settings.json").has_value());
}

// 0xC3 opens a two-byte UTF-8 sequence that never ends here. The JSON library's dump throws on
// such text by default, so saving has to choose another error handling. The text may change on the
// way, so only a readable file is asked for, not an equal one.
TEST_F(FilesTest, JsonSaveOfBadTextDoesNotThrow) {
    nlohmann::json rec = {{"name", std::string("caf\xC3", 4)}};
    EXPECT_TRUE(files().saveJson(Folder::Documents, "odd.json", rec));
    EXPECT_TRUE(files().loadJson(Folder::Documents, "odd.json").has_value());
}

class FilesEscapeTest : public FilesTest, public ::testing::WithParamInterface<const char*> {};

// The planted file lies right beside "doc", where "../secret.txt" would reach it. Each operation
// is tried separately, because each takes a name of its own.
TEST_P(FilesEscapeTest, NamesOutsideTheFolderAreRefused) {
    const std::string name = GetParam();
    plant(root_ / "secret.txt", "outside");
    EXPECT_FALSE(files().path(Folder::Documents, name).has_value());
    EXPECT_TRUE(consoleMentions("refused"));
    EXPECT_FALSE(files().write(Folder::Documents, name, "overwritten"));
    EXPECT_FALSE(files().read(Folder::Documents, name).has_value());
    EXPECT_FALSE(files().exists(Folder::Documents, name));
    EXPECT_FALSE(files().remove(Folder::Documents, name));
    EXPECT_NE(files().copy(Folder::Documents, name, Folder::Temporary, "x"), CopyResult::Ok);
    EXPECT_EQ(slurp(root_ / "secret.txt"), "outside");
}

// "a/../../secret.txt" goes down one level and up two. "" and "sub/.." end at the folder itself,
// which is no file inside it and is refused too.
INSTANTIATE_TEST_SUITE_P(Names, FilesEscapeTest,
                         ::testing::Values("../secret.txt", "../../secret.txt", "a/../../secret.txt", "..", "",
                                           "/etc/passwd", "sub/.."));

// "..bag.png" begins with two dots but is not a ".." step, so names must be judged by whole path
// components, not by searching for dots.
TEST_F(FilesTest, OrdinaryNamesInSubfoldersAreAccepted) {
    plant(root_ / "res" / "Grafica" / "..bag.png", "png");
    EXPECT_EQ(files().path(Folder::Resource, "Grafica/..bag.png"), (root_ / "res" / "Grafica" / "..bag.png").string());
    EXPECT_TRUE(files().exists(Folder::Resource, "Grafica/..bag.png"));
    EXPECT_FALSE(files().exists(Folder::Resource, "Grafica"));        // a folder is not a file
    EXPECT_FALSE(files().exists(Folder::Resource, "Grafica/none.png"));
}

TEST_F(FilesTest, ResourceFolderIsReadOnly) {
    EXPECT_FALSE(files().write(Folder::Resource, "new.json", "{}"));
    EXPECT_FALSE(fs::exists(root_ / "res" / "new.json"));
    plant(root_ / "res" / "testi.json", "shipped");
    EXPECT_FALSE(files().remove(Folder::Resource, "testi.json"));
    // The source "x" does not exist either, yet the destination error is expected: the read-only
    // folder is ruled out before the source matters.
    EXPECT_EQ(files().copy(Folder::Documents, "x", Folder::Resource, "testi.json"), CopyResult::DestinationOpenFailed);
    EXPECT_EQ(slurp(root_ / "res" / "testi.json"), "shipped");
}

// The first append has to create the file. The second remove reports false because there is
// nothing left to delete.
TEST_F(FilesTest, AppendAddsToTheEnd) {
    EXPECT_TRUE(files().append(Folder::Documents, "crashReport.log", "one\n"));
    EXPECT_TRUE(files().append(Folder::Documents, "crashReport.log", "two\n"));
    EXPECT_EQ(slurp(doc("crashReport.log")), "one\ntwo\n");
    EXPECT_TRUE(files().remove(Folder::Documents, "crashReport.log"));
    EXPECT_FALSE(files().exists(Folder::Documents, "crashReport.log"));
    EXPECT_FALSE(files().remove(Folder::Documents, "crashReport.log"));
}

TEST_F(FilesTest, DefaultTemporaryFolderIsPrivate) {
    // A runtime folder of our own, and a unique application name so that
    // the fallback under /tmp never collides with another run.
    const std::string app = root_.filename().string();
    fs::path xdg = root_ / "run";
    fs::create_directories(xdg);
    fs::permissions(xdg, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);

    // A second loop is needed because SetUp gave the fixture's service an explicit temporary
    // folder, which would hide the default.
    engine::Loop fresh;
    Files& f = fresh.service<Files>();
    f.setAppName("test", app);
    EXPECT_EQ(f.tempDir(), (xdg / app).string());
    struct stat st {};
    ASSERT_EQ(::stat(f.tempDir().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may do everything,
    // others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(f.write(Folder::Temporary, "temp_update.sql", "{}"));
}

TEST_F(FilesTest, TemporaryFolderOpenToOthersIsNotUsed) {
    const std::string app = root_.filename().string();
    fs::path xdg = root_ / "run";
    fs::create_directories(xdg / app);
    fs::permissions(xdg, fs::perms::owner_all);
    fs::permissions(xdg / app, fs::perms::all);  // someone made it world-writable
    ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);

    engine::Loop fresh;
    Files& f = fresh.service<Files>();
    f.setAppName("test", app);
    const std::string chosen = f.tempDir();
    EXPECT_NE(chosen, (xdg / app).string());
    struct stat st {};
    // lstat does not follow symbolic links, so a link at the chosen path would fail the directory
    // check below.
    ASSERT_EQ(::lstat(chosen.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    // The folder chosen instead may lie outside root_, where TearDown does not reach.
    std::error_code ec;
    fs::remove_all(chosen, ec);
}

// What an interrupted write leaves (".NAME.tmp-XXXXXX") goes at start-up;
// every other file stays, also ones that look alike.
TEST_F(FilesTest, StaleTemporaryFilesOfInterruptedWritesAreRemoved) {
    plant(doc("settings.json"), "{}");
    plant(doc(".settings.json.tmp-a1B2c3"), "half");
    plant(doc(".Corvellan.sqlite.tmp-XYZ789"), "half");
    plant(doc("notes.tmp-abcdef"), "keep: no leading dot");
    plant(doc(".x.tmp-abc"), "keep: not six characters");
    plant(doc(".y.tmp-abc-de"), "keep: not letters and digits");
    fs::create_directories(doc(".folder.tmp-qwerty"));
    // Only two of the planted names count. ".folder.tmp-qwerty" has the right form but is a
    // directory, and "abc-de" has six characters but one is a hyphen.
    EXPECT_EQ(files().removeStaleTemporaries(Folder::Documents), 2);
    EXPECT_EQ(docListing(), (std::vector<std::string>{".folder.tmp-qwerty", ".x.tmp-abc", ".y.tmp-abc-de",
                                                      "notes.tmp-abcdef", "settings.json"}));
    EXPECT_TRUE(consoleMentions(".settings.json.tmp-a1B2c3"));
    EXPECT_EQ(files().removeStaleTemporaries(Folder::Resource), 0);
}

// The number added is the first one free: "damaged-1" is taken the second time, so "damaged-2"
// follows. The result is the new name without its folder, and directories move with their
// contents.
TEST_F(FilesTest, MoveAsideNeverOverwritesOrDeletes) {
    plant(doc("save.db"), "one");
    EXPECT_EQ(files().moveAside(Folder::Documents, "save.db", "damaged"), "save.db.damaged-1");
    plant(doc("save.db"), "two");
    EXPECT_EQ(files().moveAside(Folder::Documents, "save.db", "damaged"), "save.db.damaged-2");
    EXPECT_EQ(slurp(doc("save.db.damaged-1")), "one");
    EXPECT_EQ(slurp(doc("save.db.damaged-2")), "two");
    EXPECT_FALSE(fs::exists(doc("save.db")));
    EXPECT_FALSE(files().moveAside(Folder::Documents, "save.db", "damaged"));   // nothing there
    fs::create_directories(doc("dir/inside"));
    EXPECT_EQ(files().moveAside(Folder::Documents, "dir", "damaged"), "dir.damaged-1");
    EXPECT_TRUE(fs::is_directory(doc("dir.damaged-1/inside")));
    EXPECT_FALSE(files().moveAside(Folder::Documents, "../x", "damaged"));
}

// The bound is inclusive: depth 3 passes a limit of 3 and depth 4 does not. In the string case the
// object itself uses up the single level allowed. Its escaped quote must not end the string, or
// the braces after it would count as nesting.
TEST(ParseJson, RefusesNestingPastTheBound) {
    using engine::parseJson;
    auto nested = [](int d) { return std::string(d, '[') + std::string(d, ']'); };
    EXPECT_TRUE(parseJson(nested(engine::kMaxJsonDepth)));
    EXPECT_FALSE(parseJson(nested(engine::kMaxJsonDepth + 1)));
    EXPECT_FALSE(parseJson(nested(80000)));
    EXPECT_FALSE(parseJson(std::string(80000, '{')));
    EXPECT_TRUE(parseJson(nested(3), 3));
    EXPECT_FALSE(parseJson(nested(4), 3));
    // Brackets inside strings are text, not nesting.
    EXPECT_EQ(parseJson(R"({"a": "[[[[[[[[\"{{{{{{"})", 1), nlohmann::json({{"a", "[[[[[[[[\"{{{{{{"}}));
    EXPECT_FALSE(parseJson("{\"a\": "));
    EXPECT_FALSE(parseJson(""));
    EXPECT_EQ(parseJson("5"), nlohmann::json(5));
}

// The brackets sit inside an object, so depth has to be counted over the whole document. The
// console line must name the file, so the cause can be found.
TEST_F(FilesTest, LoadJsonRefusesADocumentNestedTooDeep) {
    plant(doc("deep.json"), "{\"k\": " + std::string(80000, '[') + std::string(80000, ']') + "}");
    EXPECT_FALSE(files().loadJson(Folder::Documents, "deep.json"));
    EXPECT_TRUE(consoleMentions("deep.json nests deeper than"));
}

}  // namespace
