/*
 * Checks that constructing an Application subclass makes it available through
 * Application::instance(), that the three lifecycle hooks dispatch virtually through that base
 * pointer, and that destroying the object clears the pointer again.
 */
#include "engine/app/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace engine {
namespace {

class CountingApp : public Application {
public:
    // The comma operator bumps the count first and then yields true as the hook's result.
    bool applicationDidFinishLaunching() override { return ++launches, true; }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    int launches = 0, backgrounds = 0, foregrounds = 0;
};

TEST(Application, InstanceIsTheLiveApplication) {
    // Holds only while no other Application is alive in this process.
    EXPECT_EQ(Application::instance(), nullptr);
    auto app = std::make_unique<CountingApp>();
    ASSERT_EQ(Application::instance(), app.get());
    // The runner reaches the game only through the base class.
    Application* base = Application::instance();
    // Each hook reaches its own override, and only it.
    EXPECT_TRUE(base->applicationDidFinishLaunching());
    EXPECT_EQ(std::tuple(app->launches, app->backgrounds, app->foregrounds), std::tuple(1, 0, 0));
    base->applicationDidEnterBackground();
    EXPECT_EQ(std::tuple(app->launches, app->backgrounds, app->foregrounds), std::tuple(1, 1, 0));
    base->applicationWillEnterForeground();
    EXPECT_EQ(std::tuple(app->launches, app->backgrounds, app->foregrounds), std::tuple(1, 1, 1));
    // From here base dangles, so the last check asks instance() afresh.
    app.reset();
    EXPECT_EQ(Application::instance(), nullptr);
}

} // namespace
} // namespace engine
