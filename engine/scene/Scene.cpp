/*
 * Builds the scene node, a root sized from the director's window, and works out the name a trace
 * shows for it. create() makes one through createNode(), the constructor sets how it is placed,
 * and getTraceName() falls back to the first child, whose runtime type className() turns into
 * readable text.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace engine {

namespace {
// The class name of a node without its namespaces ("salon::HairSpa" -> "HairSpa").
std::string className(const Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; if it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}
} // namespace

RefPtr<Scene> Scene::create() {
    return createNode<Scene>();
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

bool Scene::init() {
    setContentSize(Director::instance().getWinSize());
    return true;
}

std::string Scene::getTraceName() const {
    if (!getName().empty()) return getName();
    const auto& children = getChildren();
    if (!children.empty()) {
        const Node& first = *children.front();
        return first.getName().empty() ? className(first) : first.getName();
    }
    return "Scene";
}

} // namespace engine
