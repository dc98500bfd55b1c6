// Window plugin: the primary window entity, input resources and systems, close requests, and the
// platform backends: headless (the null surface) and SDL (event pump, window settings, runner).
//
// Frame model:
//   First:     pump_platform_events (SDL only): SDL events -> messages, window size/cursor;
//              announce_scale_override: a changed scale factor override -> WindowResized
//   PreUpdate: fold_input_system: messages -> ButtonInput, scroll, cursor, KeyboardChanged
//   Last:      apply_window_settings (SDL only, before drawing); exit_on_close_request

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/asset.hpp"
#include "engine/core/log.hpp"
#include "engine/core/name.hpp"
#include "engine/window/sdl_window.hpp"
#include "engine/window/window.hpp"
#include "input_internal.hpp"

namespace engine {

namespace {

Entity primary_entity(World& w) {
    for (auto [e, win] : w.query<Entity, const Window>(With<PrimaryWindow>{})) {
        (void)win;
        return e;
    }
    return Entity::null();
}

// Resource: the scale factor override of the primary window last announced.
struct AnnouncedScaleOverride {
    std::optional<float> value;
};

// A new override changes the logical size without any platform event: announce it like a resize.
void announce_scale_override(World& w) {
    auto last = w.get_resource_mut<AnnouncedScaleOverride>();
    if (!last) return;
    for (auto [e, win] : w.query<Entity, const Window>(With<PrimaryWindow>{})) {
        if (win.resolution.scale_factor_override == last.read().value) return;
        last.bypass_change_detection().value = win.resolution.scale_factor_override;
        w.write_message(WindowResized{e, win.width(), win.height()});
        return;
    }
}

MouseButton from_sdl_button(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_X1:
            return MouseButton::Back;
        case SDL_BUTTON_X2:
            return MouseButton::Forward;
        default:
            return MouseButton::Other;
    }
}

// Reads the platform window's size into the Window; returns whether it wrote a resize message.
bool refresh_size(World& w, PlatformWindow& st, bool write_message) {
    std::uint32_t pw = 0, ph = 0;
    if (!st.minimized) st.window->drawable_size(pw, ph);
    const float platform = st.window->platform_scale_factor();
    auto win = w.get_mut<Window>(st.entity);
    if (!win) return false;
    // The platform's size is the one applied, also when the component already holds it.
    st.applied_width = pw;
    st.applied_height = ph;
    const Window& cur = win.read();
    if (cur.resolution.physical_width == pw && cur.resolution.physical_height == ph &&
        cur.resolution.platform_scale_factor == platform)
        return false;
    win->resolution.physical_width = pw;
    win->resolution.physical_height = ph;
    win->resolution.platform_scale_factor = platform;
    if (write_message) w.write_message(WindowResized{st.entity, win.read().width(), win.read().height()});
    return write_message;
}

void pump_events(World& w) {
    auto stm = w.get_resource_mut<PlatformWindow>();
    if (!stm || !stm.bypass_change_detection().window) return;
    PlatformWindow& st = stm.bypass_change_detection();
    const Uint32 id = st.window->id();
    std::vector<KeyboardInput> keys;
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        switch (ev.type) {
            case SDL_QUIT:
                w.write_message(WindowCloseRequested{st.entity});
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.windowID != id) break;
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        w.write_message(WindowCloseRequested{st.entity});
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        refresh_size(w, st, true);
                        break;
                    // A minimised window has no drawable area: it reports 0 x 0 (nothing is drawn and the
                    // runner idles) until it is restored.
                    case SDL_WINDOWEVENT_MINIMIZED:
                        st.minimized = true;
                        refresh_size(w, st, true);
                        break;
                    // Any sign of being on screen again ends it, so a missed restore cannot leave it at 0 x 0.
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (!st.minimized) break;
                        st.minimized = false;
                        refresh_size(w, st, true);
                        break;
                    case SDL_WINDOWEVENT_LEAVE:
                        w.write_message(CursorMoved{std::nullopt, st.entity});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: {
                        // Keys released while unfocused never arrive: release everything held, including
                        // keys that went down earlier in this batch.
                        std::vector<KeyCode> held;
                        if (auto k = w.get_resource<ButtonInput<KeyCode>>()) held = k->get_pressed();
                        for (const KeyboardInput& k : keys) {
                            const auto it = std::find(held.begin(), held.end(), k.key_code);
                            if (k.state == ButtonState::Pressed && it == held.end()) held.push_back(k.key_code);
                            if (k.state == ButtonState::Released && it != held.end()) held.erase(it);
                        }
                        for (KeyCode c : held)
                            keys.push_back({c, ButtonState::Released, false, std::nullopt, st.entity});
                        break;
                    }
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                keys.push_back({static_cast<KeyCode>(ev.key.keysym.scancode),
                                ev.type == SDL_KEYDOWN ? ButtonState::Pressed : ButtonState::Released,
                                ev.key.repeat != 0, std::nullopt, st.entity});
                break;
            case SDL_TEXTINPUT: {
                // The text belongs to the latest press of this batch; a text longer than one event
                // (an input-method commit) arrives in several pieces, which are joined.
                for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
                    if (it->state == ButtonState::Pressed) {
                        it->text = it->text.value_or(std::string()) + ev.text.text;
                        break;
                    }
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                const float f = st.window->platform_scale_factor();
                w.write_message(CursorMoved{
                    Vec2{static_cast<float>(ev.motion.x) * f, static_cast<float>(ev.motion.y) * f}, st.entity});
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                w.write_message(MouseButtonInput{
                    from_sdl_button(ev.button.button),
                    ev.type == SDL_MOUSEBUTTONDOWN ? ButtonState::Pressed : ButtonState::Released, st.entity});
                break;
            case SDL_MOUSEWHEEL: {
                const float dir = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                w.write_message(
                    MouseWheel{MouseScrollUnit::Line, ev.wheel.preciseX * dir, ev.wheel.preciseY * dir, st.entity});
                break;
            }
            default:
                break;
        }
    }
    for (auto& k : keys) w.write_message(std::move(k));
}

void apply_settings(World& w) {
    auto stm = w.get_resource_mut<PlatformWindow>();
    if (!stm || !stm.bypass_change_detection().window) return;
    PlatformWindow& st = stm.bypass_change_detection();
    const Window* win = w.get<Window>(st.entity);
    if (win == nullptr) return;
    if (win->title != st.applied_title) {
        st.window->set_title(win->title);
        st.applied_title = win->title;
    }
    if (win->resizable != st.applied_resizable) {
        st.window->set_resizable(win->resizable);
        st.applied_resizable = win->resizable;
    }
    if (static_cast<std::uint8_t>(win->mode) != st.applied_mode) {
        if (!st.window->set_fullscreen_mode(static_cast<int>(win->mode)))
            log::warn("Cannot change the window mode: {}", SDL_GetError());
        st.applied_mode = static_cast<std::uint8_t>(win->mode);
        refresh_size(w, st, true);
    }
    if (win->mode == WindowMode::Windowed &&
        (win->physical_width() != st.applied_width || win->physical_height() != st.applied_height)) {
        st.window->set_size(win->physical_width(), win->physical_height());
        st.applied_width = win->physical_width();
        st.applied_height = win->physical_height();
        // A size set through the component is a resize like one made by the user: announce it
        // even when the platform took exactly the size asked for.
        if (!refresh_size(w, st, true)) {
            const Window* now = w.get<Window>(st.entity);
            w.write_message(WindowResized{st.entity, now->width(), now->height()});
        }
    }
}

AppExit run_windowed(App& app) {
    using clock = std::chrono::steady_clock;
    // The first frame has no predecessor, so its real delta is zero.
    std::optional<clock::time_point> last;
    while (!app.exit_requested()) {
        const auto now = clock::now();
        app.update(last ? std::chrono::duration_cast<Duration>(now - *last) : Duration::zero());
        last = now;
        // A minimised window draws nothing: do not spin.
        const Window* win = nullptr;
        for (auto [e, w] : app.world().query<Entity, const Window>(With<PrimaryWindow>{})) {
            (void)e;
            win = &w;
        }
        if (win != nullptr && (win->physical_width() == 0 || win->physical_height() == 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return *app.exit_requested();
}

class HeadlessWindowBackend final : public WindowBackend {
public:
    std::variant<std::shared_ptr<Surface>, std::string> open(App&, Entity) override {
        return std::make_shared<NullSurface>();
    }
};

class SdlWindowBackend final : public WindowBackend {
public:
    std::variant<std::shared_ptr<Surface>, std::string> open(App& app, Entity e) override {
        World& w = app.world();
        const Window& primary_window = *w.get<Window>(e);
        SdlWindowConfig cfg;
        cfg.title = primary_window.title;
        cfg.width = primary_window.resolution.physical_width;
        cfg.height = primary_window.resolution.physical_height;
        cfg.resizable = primary_window.resizable;
        auto opened = SdlWindow::open(cfg);
        if (auto* err = std::get_if<std::string>(&opened)) return std::move(*err);
        std::shared_ptr<SdlWindow> window = std::move(std::get<std::unique_ptr<SdlWindow>>(opened));
        PlatformWindow pw;
        pw.window = window;
        pw.entity = e;
        pw.applied_title = primary_window.title;
        pw.applied_resizable = primary_window.resizable;
        const bool windowed = primary_window.mode == WindowMode::Windowed;
        SDL_StartTextInput();
        w.insert_resource(std::move(pw));
        refresh_size(w, w.resource_mut<PlatformWindow>().bypass_change_detection(), false);
        if (!windowed) {
            // Applied by apply_window_settings in the first frame.
            w.resource_mut<PlatformWindow>().bypass_change_detection().applied_mode = 0;
        }
        app.add_system(
            Phase::First, [](SystemContext& cx) { pump_events(cx.world()); }, "pump_platform_events");
        app.add_system(
            Phase::Last, [](SystemContext& cx) { apply_settings(cx.world()); }, "apply_window_settings");
        app.set_runner(run_windowed);
        return window;
    }
};

}  // namespace

std::shared_ptr<WindowBackend> headless_window_backend() {
    return std::make_shared<HeadlessWindowBackend>();
}

std::shared_ptr<WindowBackend> sdl_window_backend() {
    return std::make_shared<SdlWindowBackend>();
}

void WindowPlugin::build(App& app) {
    app.add_message<KeyboardInput>();
    app.add_message<MouseButtonInput>();
    app.add_message<MouseWheel>();
    app.add_message<CursorMoved>();
    app.add_message<WindowResized>();
    app.add_message<WindowCloseRequested>();
    app.init_resource<ButtonInput<KeyCode>>();
    app.init_resource<ButtonInput<MouseButton>>();
    app.init_resource<AccumulatedMouseScroll>();
    app.init_resource<KeyboardChanged>();
    app.init_resource<detail::InputCursors>();
    World& w = app.world();
    const Entity e = w.spawn(primary_window, PrimaryWindow{}, Name{"Primary window"});

    auto opened = (backend ? backend : headless_window_backend())->open(app, e);
    if (auto* err = std::get_if<std::string>(&opened))
        log::error("Cannot open the window: {}", *err);
    else
        w.insert_resource(WindowSurface{std::move(std::get<std::shared_ptr<Surface>>(opened))});
    w.insert_resource(AnnouncedScaleOverride{primary_window.resolution.scale_factor_override});
    app.add_system(
        Phase::First, [](SystemContext& cx) { announce_scale_override(cx.world()); }, "announce_scale_override");
    app.add_system(
        Phase::PreUpdate, [](SystemContext& cx) { detail::fold_input(cx.world()); }, "fold_input");
    if (exit_on_close) {
        app.add_system(
            Phase::Last,
            [](SystemContext& cx) {
                if (!cx.read<WindowCloseRequested>().empty()) cx.exit(AppExit::success());
            },
            "exit_on_close_request");
    }
}

void inject_key(World& world, KeyCode key, ButtonState state, std::optional<std::string> text, bool repeat) {
    world.write_message(KeyboardInput{key, state, repeat, std::move(text), primary_entity(world)});
}

void inject_mouse_button(World& world, MouseButton button, ButtonState state) {
    world.write_message(MouseButtonInput{button, state, primary_entity(world)});
}

void inject_wheel(World& world, MouseScrollUnit unit, float x, float y) {
    world.write_message(MouseWheel{unit, x, y, primary_entity(world)});
}

void inject_cursor(World& world, std::optional<Vec2> physical_position) {
    world.write_message(CursorMoved{physical_position, primary_entity(world)});
}

void inject_resize(World& world, std::uint32_t physical_width, std::uint32_t physical_height) {
    const Entity e = primary_entity(world);
    auto win = world.get_mut<Window>(e);
    if (!win) return;
    win->resolution.physical_width = physical_width;
    win->resolution.physical_height = physical_height;
    world.write_message(WindowResized{e, win.read().width(), win.read().height()});
}

void inject_close_request(World& world) {
    world.write_message(WindowCloseRequested{primary_entity(world)});
}

}  // namespace engine
