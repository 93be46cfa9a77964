// Any bytes through the web build's own readers (rapidxml for property lists
// and the settings file, the portable TIFF reader): they refuse or read, and
// never crash, read out of bounds or leak.
#include "engine/resources/Image.h"
#include "engine/resources/PropertyList.h"
#include "engine/resources/Xml.h"
#include "engine/store/SettingsCodec.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)engine::PropertyList::parse(text, {}, engine::portable::xml());
    (void)engine::SettingsCodec::decode(text, engine::portable::xml());
    (void)engine::portable::decodeTiff({data, size});
    return 0;
}
