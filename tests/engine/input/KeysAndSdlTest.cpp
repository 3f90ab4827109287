// Keys, and SDL's mouse, finger and key events turned into input events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/loop/Loop.h"

namespace {

// The engine parts an input test needs, without a real window. The input pointer is fetched last,
// when loop and display exist, and is not owned here.
struct World {
    engine::Loop loop;
    std::unique_ptr<engine::Display> display;
    engine::Input* in = nullptr;
    World() {
        loop.setConsoleEcho(false);
        engine::DisplayOptions o;
        o.headless = true;
        display = std::make_unique<engine::Display>(o);
        in = &engine::input();
    }
    // The display must go before the loop. Members are destroyed in reverse order anyway, but the
    // explicit reset keeps this true if they are ever reordered.
    ~World() { display.reset(); }
};

// Only the key symbol is filled in, not the scancode, so the tests hold for handling that goes by
// symbol. A repeat other than 0 marks an event produced by holding the key down.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
}

}  // namespace

// Several keys share one name: Escape, Backspace and the Android back key all give "back", F1 and
// Menu give "menu". Other names are lower case, unlike SDL's own "X" or "Return". The streamed
// name tells which row failed.
TEST(Keys, NamesOfTheKeysTheGameListensTo) {
    struct Row {
        SDL_Keycode code;
        const char* name;
    };
    const Row rows[] = {{SDLK_ESCAPE, "back"}, {SDLK_BACKSPACE, "back"}, {SDLK_AC_BACK, "back"},
                        {SDLK_F1, "menu"},     {SDLK_MENU, "menu"},      {SDLK_x, "x"},
                        {SDLK_a, "a"},         {SDLK_RETURN, "return"},  {SDLK_SPACE, "space"}};
    for (const Row& r : rows) EXPECT_EQ(engine::Input::keyNameFor(r.code), r.name) << r.name;
}

// injectKey returns whether a listener consumed the key. For "back" the second listener returns
// true, so the first never sees it; for "menu" both run and both decline, giving false. A phase
// other than those known is not consumed.
TEST(Keys, LatestListenerFirstAndConsumingStopsTheOthers) {
    World w;
    std::vector<std::string> log;
    w.in->addKeyListener([&](const engine::KeyEvent& e) {
        log.push_back("first:" + e.keyName + ":" + e.phase);
        return false;
    });
    auto second = w.in->addKeyListener([&](const engine::KeyEvent& e) {
        log.push_back("second:" + e.keyName);
        return e.keyName == "back";
    });
    EXPECT_TRUE(w.in->injectKey("back", "up"));
    EXPECT_FALSE(w.in->injectKey("menu", "down"));
    EXPECT_EQ(log, (std::vector<std::string>{"second:back", "second:menu", "first:menu:down"}));
    log.clear();
    w.in->removeKeyListener(second);
    EXPECT_FALSE(w.in->injectKey("back", "up"));
    EXPECT_EQ(log, (std::vector<std::string>{"first:back:up"}));
    EXPECT_FALSE(w.in->injectKey("back", "sideways"));
}

TEST(Keys, ListenerRemovedByAnEarlierOneDoesNotRun) {
    World w;
    std::vector<std::string> log;
    // Declared before the listeners so that the newer one can capture it by reference and remove
    // the older one by its id.
    engine::ListenerId older = 0;
    older = w.in->addKeyListener([&](const engine::KeyEvent&) {
        log.push_back("older");
        return false;
    });
    w.in->addKeyListener([&](const engine::KeyEvent&) {
        log.push_back("newer");
        w.in->removeKeyListener(older);
        return false;
    });
    // The newer listener runs first and removes the older while the same event is being delivered.
    // Delivery therefore has to check that a listener is still registered just before calling it.
    w.in->injectKey("x", "down");
    EXPECT_EQ(log, (std::vector<std::string>{"newer"}));
}

// Of the four events only the one with repeat 1 is dropped. The F1 release is reported although no
// press came before it.
TEST(Keys, SdlKeyEventsWithoutRepeats) {
    World w;
    std::vector<std::string> log;
    w.in->addKeyListener([&](const engine::KeyEvent& e) {
        log.push_back(e.keyName + ":" + e.phase);
        return true;
    });
    SDL_Event down = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), again = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 1),
              up = keyEvent(SDL_KEYUP, SDLK_ESCAPE), f1 = keyEvent(SDL_KEYUP, SDLK_F1);
    w.in->handleSdlEvent(&down);
    w.in->handleSdlEvent(&again);
    w.in->handleSdlEvent(&up);
    w.in->handleSdlEvent(&f1);
    EXPECT_EQ(log, (std::vector<std::string>{"back:down", "back:up", "menu:up"}));
}

// The canvas is 1280 x 800, so a 720 high window at scale 1 hides (800 - 720) / 2 = 40 units at
// the top. A click at 100,0 thus becomes 100,40, and 1280,720 becomes 1280,760.
TEST(SdlTouches, MouseBecomesTouchZeroInDesignUnits) {
    World w;
    // A 1280 x 720 window shows y 40..760 of the canvas.
    w.display->setWindowSize(1280, 720);
    std::vector<std::string> log;
    w.in->addTouchListener([&](const engine::TouchEvent& e) {
        log.push_back(std::string(engine::touchPhaseName(e.phase)) + " " + std::to_string(e.id) + " " + std::to_string(int(e.x)) + "," +
                      std::to_string(int(e.y)));
        return true;
    });
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // no button held: no touch
    e.motion.x = 5;
    e.motion.y = 5;
    w.in->handleSdlEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 0;
    w.in->handleSdlEvent(&e);
    // SDL_Event is a union, so a fresh one is made for each step to keep fields of the last event
    // out. No button state is set on this motion; it counts as a move because of the press before
    // it.
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 200;
    e.motion.y = 360;
    w.in->handleSdlEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 1280;
    e.button.y = 720;
    w.in->handleSdlEvent(&e);
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 100,40", "moved 0 200,400", "ended 0 1280,760"}));
}

// Finger ids start at 1, as 0 belongs to the mouse. 9001 gets 1 and 42 gets 2; lifting 9001 frees
// 1 for 77. Losing focus then cancels both remaining fingers at their last positions, in order of
// id, and leaves none active.
TEST(SdlTouches, FingersGetSmallIdsAndFocusLossCancelsThem) {
    World w;
    w.in->setMultitouch(true);
    std::vector<std::string> log;
    w.in->addTouchListener([&](const engine::TouchEvent& e) {
        log.push_back(std::string(engine::touchPhaseName(e.phase)) + " " + std::to_string(e.id) + " " + std::to_string(int(e.x)) + "," +
                      std::to_string(int(e.y)));
        return true;
    });
    // SDL gives finger positions as fractions of the window, so 0.25,0.25 becomes 320,200 on the
    // canvas. The constant touchId makes all fingers come from one device.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        w.in->handleSdlEvent(&e);
    };
    finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 42, 0.25f, 0.25f);
    finger(SDL_FINGERUP, 9001, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 77, 0.0f, 0.0f);  // takes the freed id 1
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    w.in->handleSdlEvent(&lost);
    EXPECT_EQ(log, (std::vector<std::string>{"began 1 640,400", "began 2 320,200", "ended 1 640,400",
                                             "began 1 0,0", "cancelled 1 0,0", "cancelled 2 320,200"}));
    EXPECT_EQ(w.in->activeTouches(), 0);
}

// Nothing is passed to the input object directly; the key has to travel through SDL's queue.
TEST(SdlTouches, LoopHandsSdlEventsToInput) {
    World w;
    int keys = 0;
    w.in->addKeyListener([&](const engine::KeyEvent& e) {
        keys += e.keyName == "x";
        return true;
    });
    SDL_Event e = keyEvent(SDL_KEYDOWN, SDLK_x);
    // The queue needs SDL's event subsystem, which is counted, so this start is paired with the
    // quit below. Pumping must come before that quit, which may discard events still waiting.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    SDL_PushEvent(&e);
    w.loop.pumpSdl();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_EQ(keys, 1);
}
