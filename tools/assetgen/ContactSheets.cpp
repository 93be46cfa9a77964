/*
 * Turns the pictures of an asset catalogue into PNG pages for checking by eye. writeContactSheets
 * hands the scenes out to worker threads, which fetch a scene's pictures, cut them into pages and
 * draw each page with sheetFor; once the threads are joined, it renders the fixed table from
 * previews one by one with previewFor. Both paths decode the catalogue's PNG bytes and pass the
 * pixels through surfaceOf so that cairo can paint them. The workers share a scene counter and the
 * first error message, and a failed write is noted without stopping the rest.
 */
#include "tools/assetgen/ContactSheets.h"

#include "tools/assetgen/LabelFont.h"
#include "tools/assetgen/PngWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace assetgen {
namespace {

constexpr int kCell = 180, kCaption = 30, kColumns = 8, kPerSheet = 48;

// Converts straight RGBA bytes to cairo's ARGB32, which wants colour premultiplied by alpha in
// native 32-bit words: red 200 at alpha 128 is stored as 200 * 128 / 255 = 100. rgba must hold w *
// h * 4 bytes, and the caller destroys the returned surface.
cairo_surface_t* surfaceOf(const std::vector<std::uint8_t>& rgba, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const unsigned a = px[3];
            const unsigned r = px[0] * a / 255, g = px[1] * a / 255, b = px[2] * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // The pixels were written behind cairo's back, so it has to be told before the surface serves
    // as a source.
    cairo_surface_mark_dirty(s);
    return s;
}

// Fills the grid left to right, then downwards. The row count rounds up, so 9 pictures take (9 +
// 7) / 8 = 2 rows, and a full page of 48 is 1440 wide and 50 + 6 * 210 = 1310 high. An empty list
// would still give a page one row high.
Bytes sheetFor(const std::string& scene, const std::vector<AssetFile>& pictures) {
    const int count = static_cast<int>(pictures.size());
    const int rows = std::max(1, (count + kColumns - 1) / kColumns);
    const int width = kColumns * kCell, height = 50 + rows * (kCell + kCaption);
    Painter sheet(width, height);
    cairo_t* cr = sheet.cr();
    // Drops the transform Painter set up; from here on coordinates are pixels from the top left
    // with y downwards, as the grid arithmetic expects.
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 0.22, 0.2, 0.26);
    cairo_paint(cr);
    LabelFont::apply(cr, 26);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 12, 34);
    cairo_show_text(cr, scene.c_str());
    for (int i = 0; i < count; ++i) {
        // Picture 10 falls in column 2 of row 1: x0 = 360, y0 = 50 + 210 = 260.
        const double x0 = (i % kColumns) * kCell, y0 = 50 + (i / kColumns) * (kCell + kCaption);
        for (int cy = 0; cy < kCell / 15; ++cy) {
            for (int cx = 0; cx < kCell / 15; ++cx) {
                const double v = (cx + cy) % 2 ? 0.78 : 0.9;
                cairo_set_source_rgb(cr, v, v, v);
                cairo_rectangle(cr, x0 + 4 + cx * 14.5, y0 + 4 + cy * 14.5, 14.5, 14.5);
                cairo_fill(cr);
            }
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        // A picture that does not decode leaves a bare checkerboard above its caption, so the gap
        // shows on the page.
        if (decodePng(pictures[static_cast<std::size_t>(i)].bytes, w, h, rgba)) {
            cairo_surface_t* img = surfaceOf(rgba, w, h);
            // The tighter side decides the scale, and small pictures are enlarged too. A 560 by
            // 700 picture gets 172 / 700 = 0.246, becomes about 138 by 172 and is moved in by
            // about 17 to sit centred.
            const double s = std::min((kCell - 8.0) / w, (kCell - 8.0) / h);
            cairo_save(cr);
            cairo_rectangle(cr, x0 + 4, y0 + 4, kCell - 8, kCell - 8);
            cairo_clip(cr);
            cairo_translate(cr, x0 + 4 + (kCell - 8 - w * s) / 2, y0 + 4 + (kCell - 8 - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(img);
        }
        LabelFont::apply(cr, 11);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, x0 + 4, y0 + kCell + 14);
        cairo_show_text(cr, pictures[static_cast<std::size_t>(i)].name.c_str());
    }
    return sheet.png();
}

// A composite of stacked layers as a scene places them, to check registration.
struct Layer {
    std::string file;
    // Centre of the picture in scene coordinates, y upwards; at scale 1 one picture pixel covers
    // one scene unit.
    double x, y, scale = 1;
};
struct Preview {
    std::string name;
    // The view is w by h scene units around cx, cy, and zoom is output pixels per unit: 852 by
    // 1388 at 0.5 gives 426 by 694 pixels.
    double cx, cy, w, h, zoom;
    // Painted in list order, so the first entry lies at the bottom.
    std::vector<Layer> layers;
};

std::vector<Preview> previews() {
    std::vector<Preview> out;
    std::vector<Layer> spa = {{"HairSpaBg.png", 320, 568},
                              {"HairStyleChacrter_1.png", 330, 580},
                              {"HairSpa_HairN.png", 310, 720},
                              {"Oil_Remover_Hair.png", 310, 720},
                              {"CombHairDurt_2.png", 310, 720},
                              {"Shampoo_Dirt.png", 310, 720},
                              {"HairSpaDownPenal.png", 320, 25},
                              {"HairSpa_DustBeenDownPart.png", 140, 170},
                              {"HairSpa_DustBeenUpPart.png", 140, 170},
                              {"HairSpa_Panle_Comb.png", 435, 130}};
    const double debris[10][2] = {{289, 976}, {233, 839}, {415, 827}, {328, 737}, {195, 624},
                                  {175, 432}, {433, 420}, {476, 620}, {332, 543}, {476, 736}};
    for (int k = 0; k < 10; ++k)
        spa.push_back({"DustItemHair_" + std::to_string(k + 1) + ".png", debris[k][0], debris[k][1]});
    out.push_back({"HairSpa", 320, 568, 852, 1388, 0.5, spa});
    out.push_back({"HairStyle",
                   320,
                   568,
                   852,
                   1388,
                   0.5,
                   {{"HairTretmentBG.png", 320, 568},
                    {"HairStyleChacrter_2.png", 330, 580},
                    {"ColorHair_3_5.png", 310, 720},
                    {"HairStyleMoveTool_13_1.png", 326, 847},
                    {"HairArrow_1.png", 322, 927},
                    {"HairPinMove_3_1.png", 202, 821},
                    {"HairPinMove_3_2.png", 433, 830},
                    {"HairSpaDownPenal.png", 320, 25}}});
    // MakeupHairColor_4_3 and MakeupHairColorF_4_3 share one centre but sit at different depths,
    // with six pictures between them, so the order of this list matters as much as the positions.
    out.push_back({"MakeupView",
                   320,
                   568,
                   852,
                   1388,
                   0.5,
                   {{"Makeup_Bg.png", 320, 568},
                    {"MakeupEyeBackPart.png", 242, 792},
                    {"MakeupGirlItem_2_4.png", 242, 792},
                    {"MakeupCharcter_2.png", 283, 405},
                    {"MakeupGirlItem_5_3.png", 245, 845},
                    {"MakeupHairColor_4_3.png", 254, 630},
                    {"MakeupGirlItem_1_2.png", 242, 680},
                    {"MakeupGirlItem_4_3.png", 242, 806},
                    {"MakeupGirlItem_3_5.png", 242, 806},
                    {"MakeupGirlItem_6_2_6.png", 243, 646},
                    {"MakeupGirlItem_7_3.png", 247, 451},
                    {"MakeupGirlItem_8_4.png", 243, 667},
                    {"MakeupHairColorF_4_3.png", 254, 630},
                    {"MakeupDownPenal.png", 320, 25}}});
    out.push_back({"NailView",
                   320,
                   568,
                   852,
                   1388,
                   0.5,
                   {{"NailViewBg.png", 320, 568},
                    {"NailViewHand.png", 188, 406},
                    {"UseNail_Item_1_4.png", 188, 406},
                    {"NailTexture_3.png", 188, 406},
                    {"UseNail_Item_1_00.png", 188, 406},
                    {"NailHandF.png", 188, 406},
                    {"NailViewBraslate_2.png", 158, 277},
                    {"NailViewRing_3.png", 216, 722},
                    {"NailViewDimand_2.png", 250, 845},
                    {"NailViewTatto_5.png", 170, 502}}});
    // These centres repeat the ones DressArt.cpp registers the same pictures with; if one moves
    // there, it has to move here too. The arms come after the dress and the body before it, so
    // that the dress lies between them.
    const std::vector<Layer> front = {
        {"DressupWhitePart.png", 517, 1546},      {"MainDressUpItem_8_3.png", 516, 1547},
        {"DressupCharcter_3.png", 516, 860},      {"MainDressUpItem_11_3.png", 516, 1514},
        {"MainDressUpItem_7_3.png", 515, 1514},   {"MainDressUpItem_10_3.png", 516, 1514},
        {"MainDressUpItem_9_3.png", 516, 1514},   {"MainDressUpItem_12_3_3.png", 516, 1514},
        {"MainDressUpItem_6_4.png", 518, 125},    {"MainDressUpItem_1_4.png", 500, 843},
        {"MainDressUpItem_2_3.png", 519, 1350},   {"DressupCharcter_Hand_3.png", 516, 860},
        {"MainDressUpItem_4_3.png", 520, 1105},   {"MainDressUpItem_5_3.png", 569, 940},
        {"MainDressUpHairUp_2_5.png", 523, 1454}, {"MainDressUpItem_3_3.png", 515, 1476}};
    out.push_back({"Dressup_front", 516, 860, 1032, 1720, 0.5, front});
    out.push_back({"Dressup_back",
                   516,
                   860,
                   1032,
                   1720,
                   0.5,
                   {{"DressupCharcterBack_1.png", 516, 860},
                    {"BackDressNaklase_3.png", 518, 1372},
                    {"BackDress_4.png", 500, 843},
                    {"DressupBackHair_2_5.png", 523, 1454}}});
    // The backgrounds are stacked upwards with centres at 694, 2082 and 3470, while the view ends
    // at 3664 and cuts off whatever lies higher.
    std::vector<Layer> map;
    for (int k = 1; k <= 3; ++k)
        map.push_back({"LevelBg_" + std::to_string(k) + ".png", 426, (k - 1) * 1388.0 + 694});
    const double icons[7][2] = {{282, 661},  {562, 1032}, {306, 1260}, {640, 1545},
                                {281, 1898}, {571, 2161}, {315, 2454}};
    for (int k = 0; k < 7; ++k)
        map.push_back({"LevelIcon_" + std::to_string(k + 1) + ".png", icons[k][0], icons[k][1]});
    map.push_back({"Level_Foundation_Animation_1.png", 635, 355});
    map.push_back({"Level_Chacter_Icon_1.png", 513, 199});
    out.push_back({"LevelScreen_map", 426, 1832, 852, 3664, 0.3, map});
    return out;
}

// Renders each layer from the catalogue by file name and paints it about its centre in Painter's
// coordinates. A layer that does not decode is left out, and the others are still stacked.
Bytes previewFor(const AssetCatalog& catalog, const Preview& pv) {
    Painter p(static_cast<int>(pv.w * pv.zoom), static_cast<int>(pv.h * pv.zoom), pv.cx, pv.cy, pv.zoom);
    cairo_t* cr = p.cr();
    p.paintAll(hex(0x37323E));
    for (const Layer& l : pv.layers) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        if (!decodePng(catalog.make(l.file), w, h, rgba)) continue;
        cairo_surface_t* img = surfaceOf(rgba, w, h);
        cairo_save(cr);
        cairo_translate(cr, l.x, l.y);
        cairo_scale(cr, l.scale, -l.scale); // pictures are stored top row first
        cairo_set_source_surface(cr, img, -w / 2.0, -h / 2.0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(img);
    }
    return p.png();
}

} // namespace

// Returns true if no failure was noted. Otherwise *error, if given, receives the first message; on
// success it is left untouched. The workers read the catalogue at the same time without a lock, so
// its const methods have to allow that.
bool writeContactSheets(const AssetCatalog& catalog, const std::string& dir, int threads,
                        std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<std::string> scenes = catalog.scenes();
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::string firstError;
    auto worker = [&] {
        for (;;) {
            // Each index goes to exactly one worker, and a worker stops at its first index past
            // the end, so no scene is drawn twice and a big scene does not hold up the others.
            const std::size_t i = next.fetch_add(1);
            if (i >= scenes.size()) return;
            const auto pictures = catalog.scenePictures(scenes[i]);
            // Big scenes get several pages so that each stays readable.
            const std::size_t pages = (pictures.size() + kPerSheet - 1) / kPerSheet;
            // A scene of 100 pictures gives (100 + 47) / 48 = 3 pages of 48, 48 and 4; a scene
            // with none gives no page and no file.
            for (std::size_t page = 0; page < pages; ++page) {
                const auto first = pictures.begin() + static_cast<std::ptrdiff_t>(page * kPerSheet);
                const auto last = pictures.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(pictures.size(), (page + 1) * kPerSheet));
                const std::string title =
                    pages > 1 ? scenes[i] + " " + std::to_string(page + 1) + "/" + std::to_string(pages)
                              : scenes[i];
                const Bytes png = sheetFor(title, std::vector<AssetFile>(first, last));
                const std::string file =
                    "contact_" + scenes[i] + (pages > 1 ? "_" + std::to_string(page + 1) : "") + ".png";
                std::ofstream out(std::filesystem::path(dir) / file, std::ios::binary);
                out.write(reinterpret_cast<const char*>(png.data()),
                          static_cast<std::streamsize>(png.size()));
                if (!out) {
                    // The workers share firstError. Only the first message is kept, and which one
                    // that is depends on the threads' timing.
                    std::lock_guard lock(mutex);
                    if (firstError.empty()) firstError = "cannot write " + file;
                }
            }
        }
    };
    std::vector<std::thread> pool;
    // At least one worker runs, even when threads is zero or negative.
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back(worker);
    // After the joins only this thread touches firstError, which is why the preview loop uses it
    // without the mutex.
    for (auto& t : pool)
        t.join();
    for (const Preview& pv : previews()) {
        const Bytes png = previewFor(catalog, pv);
        std::ofstream out(std::filesystem::path(dir) / ("preview_" + pv.name + ".png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out && firstError.empty()) firstError = "cannot write preview_" + pv.name + ".png";
    }
    if (!firstError.empty() && error) *error = firstError;
    return firstError.empty();
}

} // namespace assetgen
