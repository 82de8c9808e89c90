// The user's own pictures: opened from the menu, dropped on the window, named on the
// command line; each good one cut like the nine, each bad one refused with its reason and
// the board left as it was.

#include "tests/ui/PuzzleDialogFixture.h"

#include "ui/Pictures.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mosaiq_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A colour for each of the 25 cells, far apart from each other.
std::uint32_t CellColour(int cell) {
    // The column sets red, the row sets green, and blue falls by 9 per cell: cell 7 is column 2,
    // row 1, so red 140, green 90, blue 192. Cell 24 gives 240, 240 and 39, so each channel stays
    // within a byte and cannot spill into its neighbour.
    const std::uint32_t r = 40 + 50 * (cell % 5);
    const std::uint32_t g = 40 + 50 * (cell / 5);
    const std::uint32_t b = 255 - 9 * cell;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// w x h pixels of 5 x 5 flat cells.
afxtest::Image Cells(int w, int h) {
    afxtest::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // This is evaluated left to right, so y * 5 / h is cut to a whole row before it is
            // multiplied by 5. At 640 x 480, pixel (130, 100) is in row 1, column 1, hence cell 6.
            // Since y < h and x < w, both stay in 0 to 4, even for sizes that 5 does not divide.
            image.pixels[static_cast<std::size_t>(y) * w + x] =
                CellColour(y * 5 / h * 5 + x * 5 / w);
        }
    }
    return image;
}

std::string ReadAll(const fs::path& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the caller opens it again or changes its permissions.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit. The handmade chunks need a right one,
// or a reader could refuse them for their checksum before it weighs the size they declare.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            // Zero minus the low bit is a mask of all ones or all zeros, so the polynomial is
            // mixed in only when the bit shifted out was 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::string BigEndian(std::uint32_t v) {
    // PNG stores its numbers high byte first, whatever the machine's order: 60000 is 0xEA60 and
    // becomes 00 00 EA 60.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A PNG of a few bytes whose header declares w x h pixels (its data says nothing).
std::string PngDeclaring(std::uint32_t w, std::uint32_t h) {
    // The length given to std::string matters: the literal contains zero bytes, and without it the
    // string would end at the first of them.
    const std::string ihdr =
        "IHDR" + BigEndian(w) + BigEndian(h) + std::string("\x08\x02\x00\x00\x00", 5);
    const std::string idat = "IDAT" + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    // A body starts with its four-letter type, which the length field leaves out but the checksum
    // covers. The header's body is 4 + 4 + 4 + 5 = 17 bytes, so its length field says 13; "IEND"
    // alone says 0.
    auto chunk = [](const std::string& body) {
        return BigEndian(static_cast<std::uint32_t>(body.size() - 4)) + body +
               BigEndian(Crc32(body));
    };
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk(ihdr) + chunk(idat) + chunk("IEND");
}

// A GIF header and screen of w x h pixels, an image of the same size, and little data.
std::string GifDeclaring(std::uint16_t w, std::uint16_t h) {
    // GIF stores its numbers low byte first, the reverse of PNG: 60000 (0xEA60) becomes 60 EA.
    auto le = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    return "GIF89a" + le(w) + le(h) + std::string("\x80\x00\x00", 3) +
           std::string("\x00\x00\x00\xff\xff\xff", 6) + "," + le(0) + le(0) + le(w) + le(h) +
           std::string("\x00\x02\x02\x44\x01\x00;", 7);
}

// A whole PNG with a chunk before its pixels that declares a gigabyte it does not have:
// the toolkit's reader takes such a chunk when it is asked the picture's size.
std::string WithLyingChunkBeforeThePixels(std::string png) {
    // The signature (8), then the header chunk's length (4), type (4), data (13) and checksum (4):
    // the next chunk starts at byte 33.
    const std::size_t afterHeader = 8 + 4 + 4 + 13 + 4;
    // The length claims 0x50000000 = 1342177280 bytes, but only "Comment" and the rest of the
    // small file follow. No checksum is added, and a reader that believes the length never gets to
    // one.
    png.insert(afterHeader, BigEndian(0x50000000) + "tEXt" + "Comment");
    return png;
}

// The process's peak resident memory so far, in bytes.
long long PeakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark that does not fall when memory
    // is freed, so the difference of two readings shows only growth beyond the earlier peak.
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

std::vector<std::string> ListedAfterTheNine(CPuzzleDlg& dlg) {
    std::vector<std::string> items = afxtest::ListItems(ItemWindow(dlg, IDC_PICTURE_LIST));
    // The min keeps the erased range inside the list if it holds fewer rows than the built-in
    // pictures; the result is then empty and the caller's comparison fails cleanly.
    items.erase(items.begin(), items.begin() + std::min<std::size_t>(items.size(), PictureCount()));
    return items;
}

// Adds to the dialog fixture a fresh directory for each test, helpers that fill it with pictures,
// and a check of the cell colours on screen. The directory goes in TearDown, so paths must not be
// kept beyond the test.
class OwnPicturesTest : public PuzzleDialogTest {
protected:
    void SetUp() override {
        PuzzleDialogTest::SetUp();
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/mosaiq-own-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // mkdtemp makes the directory for its owner only. Others need the execute bit to pass
        // through it; without that, the test that reads as another user would be stopped at the
        // directory and not at locked.png itself.
        fs::permissions(m_dir,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // Tests compare the whole list of recorded texts, so those left by an earlier test must
        // not count.
        afxtest::ClearMessageBoxTexts();
    }
    void TearDown() override {
        // With an error_code these calls report instead of throwing, so tests that never made
        // locked.png go through the same path.
        std::error_code ignored;
        fs::permissions(m_dir / "locked.png", fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
        PuzzleDialogTest::TearDown();
    }
    std::string Picture(const std::string& name, const afxtest::Image& image,
                        const char* format = "png") {
        const std::string path = (m_dir / name).string();
        // A failed save marks the test as failed but does not stop it; the path is returned either
        // way.
        EXPECT_TRUE(afxtest::SavePicture(image, path, format)) << path;
        return path;
    }
    // Each cell's middle shows its own colour (the whole picture, solved).
    void ExpectCellsInPlace(CPuzzleDlg& dlg, const std::string& what) {
        const afxtest::Image shot = afxtest::GrabWindow(dlg.GetSafeHwnd());
        for (int cell = 0; cell < kCells; ++cell) {
            const CRect rc = ExpectedCellRect(dlg, cell);
            // The middle of a cell lies away from the borders, where scaling could blend
            // neighbouring colours.
            const int x = (rc.left + rc.right) / 2;
            const int y = (rc.top + rc.bottom) / 2;
            // Checked before At reads the pixel. A failed ASSERT leaves only this helper; the
            // calling test goes on.
            ASSERT_LT(x, shot.width);
            ASSERT_LT(y, shot.height);
            // Setting the alpha bits on the grabbed pixel makes the comparison one of red, green
            // and blue alone.
            EXPECT_EQ(shot.At(x, y) | 0xFF000000u, CellColour(cell)) << what << ", cell " << cell;
        }
    }
    fs::path m_dir;
};

TEST_F(OwnPicturesTest, APictureOnTheCommandLineIsFittedCutAndSolvedFirst) {
    struct Case {
        const char* name;
        int width, height;
        int tileWidth, tileHeight; // fitted into 640 x 480
    };
    // Sizes are scaled to fit with their proportions kept, then divided by 5 and rounded down. 200
    // x 1000 shrinks by 0.48 to 96 x 480, so tiles are 19 (from 19.2) by 96; 64 x 32 grows tenfold
    // to 640 x 320, so 128 x 64.
    const Case cases[] = {
        {"cells.png", 640, 480, 128, 96},
        {"cells-twice.png", 1280, 960, 128, 96},
        {"tall.png", 200, 1000, 19, 96},
        {"small.png", 64, 32, 128, 64},
    };
    for (const Case& c : cases) {
        const std::string path = Picture(c.name, Cells(c.width, c.height));
        // Stands in for the error stream handed to SetStartupPictures. It must stay open until
        // RunDialog has returned.
        std::FILE* errors = std::tmpfile();
        ASSERT_NE(errors, nullptr);
        RunDialog(
            [&](CPuzzleDlg& dlg) {
                // The opening solve is the new picture's, with Auto-Run.
                ASSERT_TRUE(m_gate.WaitUntilHeld()) << c.name;
                // Rows count from 0 with the built-in pictures first, so the first own picture has
                // row PictureCount().
                EXPECT_EQ(dlg.PictureRow(), PictureCount()) << c.name;
                const std::vector<std::string> items =
                    afxtest::ListItems(ItemWindow(dlg, IDC_PICTURE_LIST));
                ASSERT_EQ(items.size(), static_cast<std::size_t>(PictureCount() + 1));
                EXPECT_EQ(items.back(), c.name);
                EXPECT_EQ(dlg.TileWidth(), c.tileWidth) << c.name;
                EXPECT_EQ(dlg.TileHeight(), c.tileHeight) << c.name;
                EXPECT_EQ(ReadControls(dlg), SolvingState(true)) << c.name;
                // The controls had to be read while the worker was held; from here the solve runs
                // to its end.
                m_gate.Open();
                ASSERT_TRUE(WaitUntilIdle(dlg));
                ExpectWholePicture(dlg);
                ExpectCellsInPlace(dlg, c.name);
                // The window fits the picture as it fits a built-in one.
                CRect client;
                dlg.GetClientRect(&client);
                // Only a lower bound: for the narrow picture, five tiles make just 95 pixels, and
                // the controls may need more.
                EXPECT_GE(client.Width(), 5 * c.tileWidth + 2 * dlg.Margin()) << c.name;
            },
            0, 3600 * 1000, [&](CPuzzleDlg& dlg) { dlg.SetStartupPictures({path}, errors); });
        // Going from writing to reading on one stream needs a rewind. End of file at the first
        // read then proves that nothing was written.
        std::rewind(errors);
        EXPECT_EQ(std::fgetc(errors), EOF) << c.name << ": nothing to report";
        std::fclose(errors);
        EXPECT_TRUE(afxtest::MessageBoxTexts().empty()) << c.name;
    }
}

TEST_F(OwnPicturesTest, TwoFilesOnTheCommandLineJoinInOrderAndTheUnreadableOnesAreNamed) {
    const std::string first = Picture("first.png", Cells(100, 100));
    const std::string second = Picture("second.bmp", Cells(300, 200), "bmp");
    // The name holds an escape character, which must reach neither a box nor a terminal as it is:
    // the box shows "?" for it, the error stream the text \x1b.
    const std::string missing = (m_dir / "gone\x1b.png").string();
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    RunDialog(
        [&](CPuzzleDlg& dlg) {
            // With the worker held, the solve cannot end while the list and the box are checked,
            // so IsSolveInProgress below has one right answer.
            ASSERT_TRUE(m_gate.WaitUntilHeld());
            EXPECT_THAT(ListedAfterTheNine(dlg), ElementsAre("first.png", "second.bmp"));
            EXPECT_EQ(dlg.PictureRow(), PictureCount());
            // Once the window is up, one box names the file that could not be read.
            ASSERT_TRUE(afxtest::PumpUntil([] { return !afxtest::MessageBoxTexts().empty(); }));
            EXPECT_THAT(afxtest::MessageBoxTexts(),
                        ElementsAre("Mosaiq could not open \"gone?.png\": there is no such file."));
            EXPECT_TRUE(dlg.IsSolveInProgress());
            StopOpeningSolve(dlg, m_gate);
        },
        0, 3600 * 1000,
        [&](CPuzzleDlg& dlg) {
            // The missing file stands between the good ones, so the order check also shows that a
            // failure does not end the reading of the list.
            dlg.SetStartupPictures({first, missing, second}, errors);
        });
    std::rewind(errors);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, errors), nullptr);
    EXPECT_EQ(std::string(line),
              "mosaiq: " + (m_dir / "gone\\x1b.png").string() + ": there is no such file\n");
    // A second read that finds nothing proves that the one bad file got exactly one line.
    EXPECT_EQ(std::fgets(line, sizeof line, errors), nullptr);
    std::fclose(errors);
}

TEST_F(OwnPicturesTest, EveryBadFileGetsItsReasonAndLeavesTheBoardAsItWas) {
    const std::string good = ReadAll(Picture("good.png", Cells(50, 50)));
    WriteAll(m_dir / "text.png", "This is a letter, not a picture.\n");
    // Half the bytes still include the PNG signature, so the file is known as a PNG and called
    // damaged, not an unknown format.
    WriteAll(m_dir / "truncated.png", good.substr(0, good.size() / 2));
    WriteAll(m_dir / "empty.png", "");
    // Whole but for a chunk after the pixels that declares a gigabyte it does not have.
    std::string lying = good;
    // rfind gives the place of the type, and the chunk starts 4 bytes earlier with its length. In
    // a file of 200 bytes the last chunk takes 12: the type is at 192 and the insertion goes to
    // 188. Searching from the end avoids the same letters turning up by chance in the pixel data.
    const std::size_t iend = lying.rfind("IEND") - 4;
    lying.insert(iend, BigEndian(0x3FFFFFFF) + "tEXt" + "Comment");
    WriteAll(m_dir / "lying.png", lying);
    WriteAll(m_dir / "lying-early.png", WithLyingChunkBeforeThePixels(good));
    WriteAll(m_dir / "locked.png", good);
    // Done after writing, since an ordinary user could not open the file for writing any more.
    fs::permissions(m_dir / "locked.png", fs::perms::none);
    fs::create_directory(m_dir / "folder.png");
    // An ordinary open of a pipe for reading waits until someone writes, so the refusal has to
    // come without one, or the test would hang.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.png").c_str(), 0600), 0);
    // 60000 x 60000 is 3.6 thousand million pixels, declared by a file of under a hundred bytes:
    // the limit must be applied to the header's numbers, before pixels are decoded.
    WriteAll(m_dir / "huge.png", PngDeclaring(60000, 60000));
    WriteAll(m_dir / "huge.gif", GifDeclaring(60000, 60000));
    // Tiles need at least 5 pixels each way. The first picture falls short in both directions, the
    // strip in its width alone.
    Picture("tiny.png", Cells(4, 4));
    Picture("strip.png", Cells(3, 1000));
    Picture("icon.ico", Cells(32, 32), "ico");
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::string formats = "it is not a picture in a format Mosaiq reads (PNG, JPEG, BMP, "
                                "GIF, WebP or TIFF)";
    // Not every path was made above: none.png is absent on purpose, and /dev/zero would never end
    // if it were read. The icon is a well-formed picture, refused for its format.
    const Case cases[] = {
        {(m_dir / "text.png").string(), formats},
        {(m_dir / "icon.ico").string(), formats},
        {(m_dir / "truncated.png").string(), "the picture is damaged or incomplete"},
        {(m_dir / "lying.png").string(), "the picture is damaged or incomplete"},
        {(m_dir / "lying-early.png").string(), "the picture is damaged or incomplete"},
        {(m_dir / "empty.png").string(), "the file is empty"},
        {(m_dir / "locked.png").string(), "you do not have permission to read it"},
        {(m_dir / "folder.png").string(), "it is a folder, not a picture"},
        {(m_dir / "pipe.png").string(), "it is not a file but a device, pipe or socket"},
        {"/dev/zero", "it is not a file but a device, pipe or socket"},
        {(m_dir / "none.png").string(), "there is no such file"},
        {(m_dir / "huge.png").string(),
         "the picture is too large (60000 x 60000 pixels; Mosaiq reads up to 16 megapixels)"},
        {(m_dir / "huge.gif").string(),
         "the picture is too large (60000 x 60000 pixels; Mosaiq reads up to 16 megapixels)"},
        {(m_dir / "tiny.png").string(),
         "the picture is too small to cut into 5 x 5 tiles (4 x 4 pixels)"},
        {(m_dir / "strip.png").string(),
         "the picture is too small to cut into 5 x 5 tiles (3 x 1000 pixels)"},
    };
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        // Taken once the opening solve has stopped, so that only OpenPictures could change what is
        // compared below.
        const std::vector<std::int32_t> board = CurrentBoard();
        const std::vector<std::string> items =
            afxtest::ListItems(ItemWindow(dlg, IDC_PICTURE_LIST));
        // The dialog holds bitmaps of its own, so the count is compared with this one and not with
        // zero.
        const int bitmaps = afxtest::GetLiveObjects().bitmaps;
        for (const Case& c : cases) {
            afxtest::ClearMessageBoxTexts();
            // The permission check holds for root too: its file access is another user's.
            const bool otherUser = c.file.ends_with("locked.png");
            // Root passes over permission bits, so the file access identity is switched for this
            // one call. For an ordinary user the switch does nothing, and the empty permissions
            // already refuse the owner. It must be put back at once, as the remaining checks and
            // cases belong to the first identity.
            const int previous = otherUser ? ::setfsuid(65534) : 0;
            // -1 says that no picture joined; on success the call returns a row, as the test with
            // a solve under way shows.
            EXPECT_EQ(dlg.OpenPictures({c.file}), -1) << c.file;
            if (otherUser) {
                ::setfsuid(previous);
            }
            EXPECT_THAT(afxtest::MessageBoxTexts(),
                        ElementsAre("Mosaiq could not open \"" + PictureFileDisplayName(c.file) +
                                    "\": " + c.reason + "."))
                << c.file;
            EXPECT_EQ(CurrentBoard(), board) << c.file;
            EXPECT_EQ(afxtest::ListItems(ItemWindow(dlg, IDC_PICTURE_LIST)), items) << c.file;
            EXPECT_EQ(dlg.PictureRow(), 0) << c.file;
            EXPECT_EQ(afxtest::GetLiveObjects().bitmaps, bitmaps) << c.file;
            EXPECT_EQ(ReadControls(dlg), ManualState()) << c.file;
        }
    });
}

// A file of a few hundred bytes costs next to no memory, whatever its chunks declare:
// refused before the reader allocates what a chunk claims (a gigabyte here).
TEST_F(OwnPicturesTest, AChunkClaimingMoreThanTheFileHoldsCostsNoMemory) {
    const std::string good = ReadAll(Picture("good.png", Cells(50, 50)));
    WriteAll(m_dir / "lying-early.png", WithLyingChunkBeforeThePixels(good));
    // Read after the files are made, so that making them does not count as growth.
    const long long before = PeakResidentBytes();
    CBitmap picture;
    std::string reason;
    EXPECT_FALSE(picture.LoadPictureFile((m_dir / "lying-early.png").c_str(), 640, 480, reason));
    EXPECT_EQ(reason, "the picture is damaged or incomplete");
    // The allowance is 64 MiB, or 67108864 bytes, a twentieth of what the chunk claims, so
    // ordinary growth passes but believing the claim and filling that memory does not.
    EXPECT_LT(PeakResidentBytes() - before, 64LL << 20);
}

TEST_F(OwnPicturesTest, ABadFileDuringASolveLeavesTheSolveGoingAndAGoodOneComesNext) {
    const std::string good = Picture("next.png", Cells(640, 480));
    WriteAll(m_dir / "bad.png", "no picture");
    RunDialog([&](CPuzzleDlg& dlg) {
        ASSERT_TRUE(m_gate.WaitUntilHeld());
        // The held move has not reached the board yet, so this copy stays right until the gate
        // opens.
        const std::vector<std::int32_t> board = CurrentBoard();
        EXPECT_EQ(dlg.OpenPictures({(m_dir / "bad.png").string()}), -1);
        EXPECT_EQ(afxtest::MessageBoxTexts().size(), 1u);
        EXPECT_TRUE(dlg.IsSolveInProgress());
        EXPECT_EQ(CurrentBoard(), board);
        // A good one joins the list now and waits for the solve under way.
        EXPECT_EQ(dlg.OpenPictures({good}), PictureCount());
        EXPECT_TRUE(dlg.IsSolveInProgress());
        // The new row is only remembered for now: the selection stays at row 0 while its solve
        // lasts.
        EXPECT_EQ(dlg.PictureRow(), 0);
        EXPECT_EQ(CurrentBoard(), board);
        m_gate.Open();
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectWholePicture(dlg);
        EXPECT_EQ(ReadControls(dlg), WaitingState());
        // Auto-Run's next picture is the one opened, not the list's next.
        afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
        EXPECT_EQ(dlg.PictureRow(), PictureCount());
        // The gate was opened above and not closed again, so this second solve runs through
        // without being held.
        ASSERT_TRUE(WaitUntilIdle(dlg));
        ExpectCellsInPlace(dlg, "next.png");
    });
}

TEST_F(OwnPicturesTest, TheMenuItemAndCtrlOOpenTheFileChooserOnPictures) {
    const std::string path = Picture("chosen.jpg", Cells(320, 240), "jpeg");
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        const HWND hDlg = dlg.GetSafeHwnd();
        const std::vector<afxtest::MenuItem> items = afxtest::ContextMenuItems(hDlg);
        auto open = std::find_if(items.begin(), items.end(), [](const afxtest::MenuItem& i) {
            return i.id == IDM_OPEN_PICTURE;
        });
        // Must come before the iterator is read, as the end iterator has no item behind it.
        ASSERT_NE(open, items.end());
        EXPECT_EQ(open->text, "&Open Picture...\tCtrl+O");
        auto hint = std::find_if(items.begin(), items.end(),
                                 [](const afxtest::MenuItem& i) { return i.id == IDM_HINT; });
        EXPECT_LT(open - items.begin(), hint - items.begin());

        // Ctrl+O, then Cancel in the chooser: nothing changes.
        const std::vector<std::int32_t> board = CurrentBoard();
        std::vector<std::string> filters;
        // An empty string stands for Cancel. The handler has to be in place before the key is
        // typed, and the filled filters afterwards prove that the chooser did open.
        afxtest::OnNextFileDialog([&](const std::vector<std::string>& f) {
            filters = f;
            return std::string();
        });
        ASSERT_TRUE(afxtest::TypeControlKey(hDlg, 'O'));
        ASSERT_FALSE(filters.empty());
        EXPECT_THAT(filters.front(), HasSubstr("Pictures ("));
        for (const char* pattern : {"*.png", "*.jpg", "*.bmp", "*.gif"}) {
            EXPECT_THAT(filters.front(), HasSubstr(pattern));
        }
        EXPECT_EQ(CurrentBoard(), board);
        EXPECT_EQ(dlg.OwnPictureCount(), 0);

        // The menu item, and a file chosen: it is listed, selected and shown.
        afxtest::OnNextFileDialog([&](const std::vector<std::string>&) { return path; });
        ASSERT_TRUE(afxtest::ChooseContextMenuItem(hDlg, IDM_OPEN_PICTURE));
        EXPECT_EQ(dlg.OwnPictureCount(), 1);
        EXPECT_EQ(dlg.PictureRow(), PictureCount());
        EXPECT_EQ(afxtest::ListItems(ItemWindow(dlg, IDC_PICTURE_LIST)).back(), "chosen.jpg");
        // 320 x 240 is doubled to 640 x 480, so a fifth each way is 128 x 96.
        EXPECT_EQ(dlg.TileWidth(), 128);
        EXPECT_EQ(dlg.TileHeight(), 96);
        // In Manual the chosen picture is shown cut and ready to play, not whole as after a solve.
        ExpectPlaying(dlg);
        EXPECT_EQ(ReadControls(dlg), ManualState());
        EXPECT_TRUE(afxtest::MessageBoxTexts().empty());
    });
}

TEST_F(OwnPicturesTest, DroppedFilesJoinInOrderTheFirstIsShownAndTheBadOnesAreNamed) {
    const std::string a = Picture("a.png", Cells(640, 480));
    const std::string b = Picture("b.bmp", Cells(100, 80), "bmp");
    WriteAll(m_dir / "c.png", "");
    RunDialog([&](CPuzzleDlg& dlg) {
        StopOpeningSolve(dlg, m_gate);
        // The empty file is dropped between the good ones, so the second good one must still join
        // after a failure.
        ASSERT_TRUE(afxtest::DropFiles(dlg.GetSafeHwnd(), {a, (m_dir / "c.png").string(), b}));
        EXPECT_THAT(ListedAfterTheNine(dlg), ElementsAre("a.png", "b.bmp"));
        EXPECT_EQ(dlg.PictureRow(), PictureCount());
        EXPECT_THAT(afxtest::MessageBoxTexts(),
                    ElementsAre("Mosaiq could not open \"c.png\": the file is empty."));
        // Auto-Run goes through them like through the nine.
        EnterWaiting(dlg, NearSolvedBoard("R"));
        afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
        // One step on from the first dropped picture; the next expiry passes the end of the list
        // and starts again at row 0.
        EXPECT_EQ(dlg.PictureRow(), PictureCount() + 1);
        ASSERT_TRUE(WaitUntilIdle(dlg));
        afxtest::DeliverTimer(dlg.GetSafeHwnd(), dlg.TimerId());
        EXPECT_EQ(dlg.PictureRow(), 0);
        ASSERT_TRUE(WaitUntilIdle(dlg));
    });
}

TEST(PictureFileNames, ListNamesAndPrintablePathsShowNoControlCharacters) {
    struct Case {
        std::string path, listed, printed;
    };
    // Both forms keep valid UTF-8, such as the two bytes of the accented letter, and replace a
    // stray 0xFF. The printed form also escapes the backslash itself, so an escape in the output
    // cannot be mistaken for those characters in a name. A trailing slash is dropped for the list
    // name only.
    const Case cases[] = {
        {"/home/me/photo.png", "photo.png", "/home/me/photo.png"},
        {"photo.png", "photo.png", "photo.png"},
        {"/tmp/caf\xc3\xa9.jpg", "caf\xc3\xa9.jpg", "/tmp/caf\xc3\xa9.jpg"},
        {"/tmp/a\x1b[31mred.png", "a?[31mred.png", "/tmp/a\\x1b[31mred.png"},
        {"/tmp/line\nbreak.png", "line?break.png", "/tmp/line\\x0abreak.png"},
        {"/tmp/bad\xff.png", "bad?.png", "/tmp/bad\\xff.png"},
        {"/tmp/back\\slash.png", "back\\slash.png", "/tmp/back\\x5cslash.png"},
        {"/tmp/folder/", "folder", "/tmp/folder/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureFileDisplayName(c.path), c.listed) << c.printed;
        EXPECT_EQ(PrintablePath(c.path), c.printed) << c.printed;
    }
}

} // namespace
} // namespace mosaiq_test
