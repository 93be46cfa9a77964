// The photo the styling scene leaves for the later scenes, decoded from the
// writable folder on real pixels: the hair in its colour with its pins and
// nothing of the girl, at the same place on a design-sized and a long window;
// a save that fails keeps the earlier photo.
#include "tests/hair/HairStyleTest.h"
#include "tests/support/GlDirector.h"

#include "engine/base/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/store/FaultyFileSystem.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>

namespace salon::test {
namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class HairStylePhotoTest : public HairStyleTest, public ::testing::WithParamInterface<engine::Size> {
protected:
    void SetUp() override {
        window_ = GetParam();
        HairStyleTest::SetUp();
    }
    void TearDown() override {
        gl_.reset();
        HairStyleTest::TearDown();
    }
    bool useGl() {
        gl_ = std::make_unique<engine::test::GlDirector>();
        std::string error;
        if (gl_->install(static_cast<int>(window_.width), static_cast<int>(window_.height), &error))
            return true;
        gl_.reset();
        std::cout << "no EGL display: " << error << "\n";
        return false;
    }
    [[nodiscard]] std::string photoPath() const { return writableFolder() + "/HairPhoto.png"; }
    std::optional<engine::Image> photo() const {
        const std::string bytes = readBytes(photoPath());
        return engine::decodePng(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    // The mean colour of a square patch (9 x 9 by default) around a point of the hair world (y up).
    static Rgba patch(const engine::Image& image, int x, int yUp, int half = 4) {
        Rgba sum;
        int n = 0;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx) {
                const int col = x + dx, row = image.height - 1 - (yUp + dy);
                if (col < 0 || row < 0 || col >= image.width || row >= image.height) continue;
                const std::uint8_t* p = image.row(row) + col * 4;
                sum.r += p[0], sum.g += p[1], sum.b += p[2], sum.a += p[3];
                ++n;
            }
        return n ? Rgba{sum.r / n, sum.g / n, sum.b / n, sum.a / n} : Rgba{};
    }

    std::unique_ptr<engine::test::GlDirector> gl_;
};

TEST_P(HairStylePhotoTest, ShowsTheHairInItsColourWithItsPinsAndNothingOfTheGirl) {
    if (!useGl()) GTEST_SKIP();
    HairStyle& s = open(1);
    director().setDrawsEveryFrame(false);
    ASSERT_TRUE(play().playAll(6, 1, 1)); // colour 3, copper
    auto picture = photo();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 900);
    EXPECT_EQ(picture->height, 1400);

    // The hair, copper: red well above blue, opaque.
    // Points of the hair layer are pixels of the photo.
    for (const auto& design : {engine::Vec2(250, 700), engine::Vec2(380, 620), engine::Vec2(312, 1000)}) {
        const engine::Vec2 at = layout::at(design.x, design.y);
        const Rgba c = patch(*picture, int(at.x), int(at.y));
        EXPECT_GT(c.a, 240) << at.x << "," << at.y;
        EXPECT_GT(c.r - c.b, 70) << at.x << "," << at.y;
    }
    // Nothing of the girl: her shoulders and back below the hair are clear.
    for (const auto& design : {engine::Vec2(80, 300), engine::Vec2(560, 300), engine::Vec2(330, 200)}) {
        const engine::Vec2 at = layout::at(design.x, design.y);
        EXPECT_EQ(patch(*picture, int(at.x), int(at.y)).a, 0) << at.x << "," << at.y;
    }
    // The pins: each placed pin's white heart spot sits 5 up and right of its target.
    for (int set = 1; set <= 2; ++set)
        for (int pin = 1; pin <= s.pinsInDish(); ++pin) {
            engine::Sprite* sprite = s.pinSprite(set, pin);
            ASSERT_NE(sprite, nullptr);
            const float spot = 5 * layout::scale();
            const engine::Vec2 at = s.pinTarget(set, pin)->getPosition() + engine::Vec2(spot, spot);
            const Rgba c = patch(*picture, int(at.x), int(at.y), 1);
            EXPECT_GT(c.b, 150) << "set " << set << " pin " << pin << " is in the photo";
        }
    EXPECT_EQ(PhotoHair, 1);
    EXPECT_EQ(GirlHairColorInt, 3);
}

TEST_P(HairStylePhotoTest, AFailedSaveKeepsTheEarlierPhotoWhole) {
    if (!useGl()) GTEST_SKIP();
    HairStyle& s = open(6);
    director().setDrawsEveryFrame(false);
    ASSERT_TRUE(play().playAll(4));
    const std::string earlier = readBytes(photoPath());
    ASSERT_FALSE(earlier.empty()) << "style 6 ends with a photo too";
    auto faulty = std::make_shared<engine::FaultyFileSystem>();
    faulty->failFrom(0);
    engine::FileUtils::instance().setFileSystem(faulty);
    EXPECT_FALSE(s.PhotoChapture());
    engine::FileUtils::instance().setFileSystem(engine::FileSystem::real());
    EXPECT_EQ(readBytes(photoPath()), earlier);
    EXPECT_EQ(PhotoHair, 6);
    EXPECT_EQ(GirlHairColorInt, 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, HairStylePhotoTest,
                         ::testing::Values(engine::Size{640, 1136}, engine::Size{1080, 2340}),
                         [](const auto& info) { return engine::test::windowName(info.param); });

} // namespace
} // namespace salon::test
