// The skin table: face.xml reading rules, colours, damaged files, and the shipped skin.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "common/domain_face.h"
#include "common/product_info.h"

namespace {

// Empties the global table (freeing what the tests put there) around each test.
class FaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Clear();
        char pattern[] = "/tmp/kelvane_face_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/face.xml";
    }
    void TearDown() override {
        Clear();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    static void Clear() {
        for (auto& entry : gFaceConfigMap) {
            delete entry.second;
        }
        gFaceConfigMap.clear();
    }
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    static wxRect Entry(const wxString& key) {
        auto found = gFaceConfigMap.find(key);
        return found == gFaceConfigMap.end() || found->second == nullptr ? wxRect(-1, -1, -1, -1)
                                                                         : *found->second;
    }

    std::string folder_;
    std::string path_;
};

TEST_F(FaceTest, NestedElementsMakeSlashPaths) {
    Write(
        "<face><kindwindow x=\"1\" y=\"2\" width=\"3\" height=\"4\">"
        "<grid x=\"5\" y=\"6\" width=\"7\" height=\"8\"/></kindwindow></face>");
    EXPECT_EQ(DomainFace::LoadFace(path_), 0);
    EXPECT_EQ(gFaceConfigMap.size(), 2u);
    EXPECT_EQ(Entry("/face/kindwindow"), wxRect(1, 2, 3, 4));
    EXPECT_EQ(Entry("/face/kindwindow/grid"), wxRect(5, 6, 7, 8));
    EXPECT_EQ(gFaceConfigMap.count("/face"), 0u);
}

TEST_F(FaceTest, AttributeRules) {
    Write(
        "<face>"
        "<plain><child x=\"9\"/></plain>"
        "<onlyy y=\"12\"/>"
        "<other depth=\"5\" name=\"7\"/>"
        "<numbers x=\" 42px\" y=\"-3\" width=\"abc\" height=\"+8\"/>"
        "<twice x=\"1\"/><twice y=\"2\"/>"
        "</face>");
    EXPECT_EQ(DomainFace::LoadFace(path_), 0);
    EXPECT_EQ(gFaceConfigMap.count("/face/plain"), 0u);
    EXPECT_EQ(Entry("/face/plain/child"), wxRect(9, 0, 0, 0));
    EXPECT_EQ(Entry("/face/onlyy"), wxRect(0, 12, 0, 0));
    EXPECT_EQ(Entry("/face/other"), wxRect(0, 0, 0, 7));  // any other name is the height
    EXPECT_EQ(Entry("/face/numbers"), wxRect(42, -3, 0, 8));
    EXPECT_EQ(Entry("/face/twice"), wxRect(0, 2, 0, 0));  // the later element wins
}

TEST_F(FaceTest, ColoursUseTheLowBytes) {
    EXPECT_EQ(DomainFace::ToColour(wxRect(255, 128, 0, 0)), wxColour(255, 128, 0, 255));
    EXPECT_EQ(DomainFace::ToColour(wxRect(256 + 1, 511, -1, 99)), wxColour(1, 255, 255, 255));
}

TEST_F(FaceTest, MissingFileLeavesTheTable) {
    gFaceConfigMap["/face/kept"] = new wxRect(1, 1, 1, 1);
    EXPECT_EQ(DomainFace::LoadFace(folder_ + "/none.xml"), -1);
    EXPECT_EQ(gFaceConfigMap.size(), 1u);
}

TEST_F(FaceTest, MalformedFileKeepsWhatCameBeforeTheError) {
    std::string text = "<face>\n<good x=\"1\"/>\n";
    // Past the first 1 KB piece, so the error is found after entries were stored.
    for (int i = 0; i < 60; ++i) {
        text += "<pad" + std::to_string(i) + " x=\"" + std::to_string(i) + "\"/>\n";
    }
    text += "<bad x=\"1\" <<<\n<late x=\"2\"/></face>";
    Write(text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(DomainFace::LoadFace(path_), 0);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Entry("/face/good"), wxRect(1, 0, 0, 0));
    EXPECT_EQ(Entry("/face/pad59"), wxRect(59, 0, 0, 0));
    EXPECT_EQ(gFaceConfigMap.count("/face/late"), 0u);
    EXPECT_NE(error.find(" at line 63 ->" + path_ + "\n"), std::string::npos) << error;
}

TEST_F(FaceTest, EncodingAsDeclared) {
    Write(
        std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><face><caf\xE9 x=\"3\"/>"
                    "</face>"));
    EXPECT_EQ(DomainFace::LoadFace(path_), 0);
    EXPECT_EQ(Entry(wxString::FromUTF8("/face/café")), wxRect(3, 0, 0, 0));
}

TEST_F(FaceTest, GetEntryStopsTheProgramNamingTheKey) {
    EXPECT_EXIT(DomainFace::GetEntry("/face/nowhere"), ::testing::ExitedWithCode(EXIT_FAILURE),
                "/face/nowhere");
    gFaceConfigMap["/face/here"] = new wxRect(1, 2, 3, 4);
    EXPECT_EQ(*DomainFace::GetEntry("/face/here"), wxRect(1, 2, 3, 4));
    EXPECT_EQ(DomainFace::GetFontSize("/face/here"), 4);
}

// Every key a window looks up, with the kind of value it must carry.
TEST_F(FaceTest, ShippedSkinHasEveryKey) {
    ASSERT_EQ(DomainFace::LoadFace(GetFaceFilePath()), 0);
    const char* placements[] = {"/face/toolwindow",
                                "/face/toolwindow/home-button",
                                "/face/listwindow",
                                "/face/listwindow/grid",
                                "/face/listwindow/scan-button",
                                "/face/listwindow/description1",
                                "/face/listwindow/description2",
                                "/face/kindwindow",
                                "/face/kindwindow/grid",
                                "/face/kindwindow/gauge",
                                "/face/kindwindow/recover-button",
                                "/face/kindwindow/back-button",
                                "/face/kindwindow/treectrl",
                                "/face/base-button/big-button-crop",
                                "/face/base-button/big-button-crop/offsety"};
    const char* fonts[] = {
        "/face/toolwindow/home-button/font",     "/face/toolwindow/titlefont",
        "/face/listwindow/grid-label",           "/face/listwindow/description1/font",
        "/face/listwindow/description2/font",    "/face/kindwindow/grid-label",
        "/face/base-button/big-button-crop/font"};
    const char* colours[] = {"/face/toolwindow/home-button/colour", "/face/toolwindow/textcolour",
                             "/face/kindwindow/treectrl/colour",
                             "/face/base-button/big-button-crop/colour"};
    for (const char* key : placements) {
        EXPECT_NE(Entry(key).x, -1) << key;
    }
    for (const char* key : fonts) {
        EXPECT_GE(Entry(key).height, 8) << key;
        EXPECT_LE(Entry(key).height, 24) << key;
    }
    for (const char* key : colours) {
        EXPECT_NE(Entry(key).x, -1) << key;
    }
    // The screens fill the window below the toolbar; the grids and controls lie inside.
    const wxRect window(0, 0, 1100, 660);
    EXPECT_TRUE(window.Contains(Entry("/face/toolwindow")));
    for (const char* screen : {"/face/listwindow", "/face/kindwindow"}) {
        const wxRect area = Entry(screen);
        EXPECT_TRUE(window.Contains(area)) << screen;
        EXPECT_EQ(area.y, Entry("/face/toolwindow").GetBottom() + 1) << screen;
    }
    const wxRect list(wxPoint(0, 0), Entry("/face/listwindow").GetSize());
    const wxRect kind(wxPoint(0, 0), Entry("/face/kindwindow").GetSize());
    EXPECT_TRUE(list.Contains(Entry("/face/listwindow/grid")));
    for (const char* key :
         {"/face/kindwindow/grid", "/face/kindwindow/gauge", "/face/kindwindow/treectrl"}) {
        EXPECT_TRUE(kind.Contains(Entry(key))) << key;
    }
    // The big-button caption sits inside the 44-pixel button.
    EXPECT_GT(Entry("/face/base-button/big-button-crop/offsety").y, 0);
    EXPECT_LT(Entry("/face/base-button/big-button-crop/offsety").y, 22);
}

}  // namespace
