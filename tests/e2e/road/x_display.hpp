#pragma once
// A private X server (Xvfb) for one test, the client's window on it, real input events through the XTest
// extension, and screenshots read back from the window.

// gtest before Xlib, whose None macro would otherwise break gtest's own None.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "support/wait.hpp"

namespace road {

extern "C" char** environ;

using Rgb = std::array<std::uint8_t, 3>;

// "#rrggbb" (an alpha suffix is ignored).
inline Rgb hex_colour(const std::string& text) {
    const auto part = [&](int i) {
        return static_cast<std::uint8_t>(std::stoi(text.substr(1 + 2 * i, 2), nullptr, 16));
    };
    return {part(0), part(1), part(2)};
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    }
    return true;
}

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // Black outside the shot (an empty shot is one the window could not be read for).
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Whether the rectangle [x0, x1) x [y0, y1) holds the same pixels in both shots.
    bool same_in(const Shot& other, int x0, int y0, int x1, int y1) const {
        if (other.width != width || other.height != height) return false;
        for (int y = y0; y < y1; ++y) {
            const std::size_t row = (static_cast<std::size_t>(y) * width + x0) * 3;
            if (!std::equal(rgb.begin() + row, rgb.begin() + row + (x1 - x0) * 3, other.rgb.begin() + row))
                return false;
        }
        return true;
    }
    // Pixels of the rectangle that are not `colour`.
    int ink(int x0, int y0, int x1, int y1, const Rgb& colour) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !near(at(x, y), colour);
        return n;
    }
    int count(const Rgb& colour, int tolerance = 3) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += near(at(x, y), colour, tolerance);
        return n;
    }
    // Vertical runs (first y, last y) of at least `min_length` pixels in column `x` matching any of `colours`.
    std::vector<std::pair<int, int>> runs(int x, const std::vector<Rgb>& colours, int min_length = 8) const {
        std::vector<std::pair<int, int>> out;
        int start = -1;
        for (int y = 0; y <= height; ++y) {
            bool hit = false;
            if (y < height) {
                for (const Rgb& c : colours) hit |= near(at(x, y), c);
            }
            if (hit && start < 0) start = y;
            if (!hit && start >= 0) {
                if (y - start >= min_length) out.emplace_back(start, y - 1);
                start = -1;
            }
        }
        return out;
    }
    // The frame {x0, y0, x1, y1} drawn by the outermost vertical edges of at least `min_edge` pixels in
    // `colour` (a focus border); none when there is no such edge.
    std::optional<std::array<int, 4>> frame(const Rgb& colour, int min_edge = 60) const {
        std::optional<std::array<int, 4>> f;
        for (int x = 0; x < width; ++x) {
            for (const auto& [y0, y1] : runs(x, {colour}, min_edge)) {
                if (!f) f = std::array<int, 4>{x, y0, x, y1};
                (*f)[1] = std::min((*f)[1], y0);
                (*f)[2] = x;
                (*f)[3] = std::max((*f)[3], y1);
            }
        }
        return f;
    }
    bool save(const std::filesystem::path& file) const {
        std::filesystem::create_directories(file.parent_path());
        return stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
    }
};

namespace detail {

// Waits up to `limit` for `pid` to end; whether it did (and was reaped).
inline bool reap_within(pid_t pid, std::chrono::milliseconds limit) {
    return test_support::wait_until([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, limit,
                                    std::chrono::milliseconds(5));
}

// Ends `pid`: SIGTERM, and SIGKILL when it has not ended within `grace`. Never waits unbounded.
inline void stop_process(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (reap_within(pid, grace)) return;
    ::kill(pid, SIGKILL);
    reap_within(pid, std::chrono::seconds(10));
}

}  // namespace detail

// Xvfb on a display number it picks itself (so parallel tests never clash); ended with the object.
class XServer {
public:
    XServer() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        // The server writes its display number to its fd 3, the only descriptor of ours it inherits.
        std::vector<std::string> args = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                                         "1280x720x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The number ends with a newline; a server that dies first closes the pipe, one that stalls is ended.
        std::string number;
        const auto deadline = test_support::Clock::now() + kStartLimit;
        while (pid_ > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - test_support::Clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~XServer() { detail::stop_process(pid_, std::chrono::seconds(5)); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", empty when the server did not start within kStartLimit.
    const std::string& name() const { return name_; }

    static constexpr std::chrono::seconds kStartLimit{30};

private:
    pid_t pid_ = -1;
    std::string name_;
};

// A connection to the X server: finds the client's window, reads it back and sends it input.
//
// No call here blocks for ever. Xlib waits for each reply in a blocking read of the connection, so a
// watchdog thread times every call: one that takes longer than the call limit (an X server that stopped
// answering) gets its connection shut down, which ends the read. Xlib's own handlers would end the whole
// process on a protocol error (such as a window destroyed between two requests) or on the lost
// connection; here both are recorded and the call returns. A lost connection fails the test once, with
// what was being done; every later call returns at once with nothing.
class Screen {
public:
    static constexpr std::chrono::seconds kCallLimit{20};

    explicit Screen(const std::string& display, std::chrono::seconds call_limit = kCallLimit)
        : call_limit_(call_limit) {
        install_error_handler();
        display_ = XOpenDisplay(display.c_str());
        if (display_ == nullptr) return;
        XSetIOErrorExitHandler(display_, &Screen::connection_lost, this);
        watchdog_ = std::thread([this] { watch(); });
    }
    ~Screen() {
        if (display_ != nullptr) {
            {
                Call c(*this, "XCloseDisplay");
                XCloseDisplay(display_);
            }
            {
                std::lock_guard lock(mutex_);
                closing_ = true;
            }
            wake_.notify_all();
            watchdog_.join();
        }
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool open() const { return display_ != nullptr; }
    // False once the connection is lost (the server ended or stalled); the test has then failed.
    bool alive() {
        report_loss();
        return display_ != nullptr && !lost_;
    }
    bool has_xtest() {
        Call c(*this, "XTestQueryExtension");
        int event = 0, error = 0, major = 0, minor = 0;
        return c && XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
    }

    // Waits for the client's mapped 1280 x 720 window and gives it the keyboard focus.
    bool find_window() {
        const bool found = test_support::wait_until([&] { return !alive() || look_for_window(); },
                                                    std::chrono::seconds(60), std::chrono::milliseconds(20));
        if (!found || !alive()) return false;
        move(640, 360);
        Call c(*this, "XSetInputFocus");
        if (!c) return false;
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
        return true;
    }

    // The window's pixels; empty when they cannot be read (then the window is looked up again, in case it
    // was made anew).
    Shot shot() {
        Shot s;
        XImage* image = nullptr;
        {
            Call c(*this, "XGetImage");
            if (!c) return s;
            image = XGetImage(display_, window_, 0, 0, 1280, 720, AllPlanes, ZPixmap);
        }
        if (image == nullptr) {
            look_for_window();
            return s;
        }
        s.width = image->width;
        s.height = image->height;
        s.rgb.resize(static_cast<std::size_t>(s.width) * s.height * 3);
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const std::size_t i = (static_cast<std::size_t>(y) * s.width + x) * 3;
                s.rgb[i] = static_cast<std::uint8_t>((p & image->red_mask) >> 16);
                s.rgb[i + 1] = static_cast<std::uint8_t>((p & image->green_mask) >> 8);
                s.rgb[i + 2] = static_cast<std::uint8_t>(p & image->blue_mask);
            }
        }
        XDestroyImage(image);
        return s;
    }

    // Moves the pointer to a point of the window.
    void move(int x, int y) {
        Call c(*this, "pointer motion");
        if (!c) return;
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(display_, -1, rx, ry, CurrentTime);
        XSync(display_, False);
    }
    // Button 1 (left), 3 (right); 4 and 5 are the wheel.
    void button(unsigned int b) {
        Call c(*this, "button press");
        if (!c) return;
        XTestFakeButtonEvent(display_, b, True, CurrentTime);
        XTestFakeButtonEvent(display_, b, False, CurrentTime);
        XSync(display_, False);
    }
    void key(KeySym sym, bool shift = false) {
        Call c(*this, "key press");
        if (!c) return;
        const KeyCode shift_code = XKeysymToKeycode(display_, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (shift) XTestFakeKeyEvent(display_, shift_code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(display_, shift_code, False, CurrentTime);
        XSync(display_, False);
    }
    // What a window manager sends when the user closes the window.
    void close_window() {
        Call c(*this, "close request");
        if (!c) return;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window_;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window_, False, NoEventMask, &e);
        XSync(display_, False);
    }

private:
    // One X call timed by the watchdog; false when the connection is gone and nothing may be sent.
    class Call {
    public:
        Call(Screen& s, const char* what) : s_(s) {
            s_.report_loss();
            ok_ = s_.display_ != nullptr && !s_.lost_;
            if (!ok_) return;
            std::lock_guard lock(s_.mutex_);
            s_.call_ = what;
            s_.call_started_ = test_support::Clock::now();
        }
        ~Call() {
            if (ok_) {
                std::lock_guard lock(s_.mutex_);
                s_.call_ = nullptr;
            }
            s_.report_loss();
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        explicit operator bool() const { return ok_; }

    private:
        Screen& s_;
        bool ok_ = false;
    };

    // Protocol errors are answers too: the call that caused one returns its failure value.
    static void install_error_handler() {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XSetIOErrorHandler([](Display*) { return 0; });
    }
    static void connection_lost(Display*, void* self) { static_cast<Screen*>(self)->lost_ = true; }

    void watch() {
        std::unique_lock lock(mutex_);
        while (!closing_) {
            wake_.wait_for(lock, std::chrono::milliseconds(100));
            if (call_ != nullptr && !stalled_ && test_support::Clock::now() - call_started_ > call_limit_) {
                stalled_ = call_;
                ::shutdown(ConnectionNumber(display_), SHUT_RDWR);
            }
        }
    }

    // Fails the test the first time the connection is found lost; on the test's thread.
    void report_loss() {
        if (!lost_ || reported_) return;
        reported_ = true;
        std::lock_guard lock(mutex_);
        if (stalled_ != nullptr) {
            ADD_FAILURE() << "the X server did not answer " << stalled_ << " within " << call_limit_.count()
                          << " s; its connection was shut down";
        } else {
            ADD_FAILURE() << "the connection to the X server was lost";
        }
    }

    // One look for the client's mapped 1280 x 720 window among the root's children.
    bool look_for_window() {
        Call c(*this, "window lookup");
        if (!c) return false;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n) == 0) return false;
        Window found = 0;
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            // A window gone since the query answers with an error, which leaves `a` unset.
            if (XGetWindowAttributes(display_, children[i], &a) != 0 && a.map_state == IsViewable && a.width == 1280 &&
                a.height == 720) {
                found = children[i];
            }
        }
        if (children != nullptr) XFree(children);
        if (found != 0) window_ = found;
        return found != 0;
    }

    const std::chrono::seconds call_limit_;
    Display* display_ = nullptr;
    Window window_ = 0;
    std::atomic<bool> lost_ = false;  // set by Xlib on the calling thread, read by it
    bool reported_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread watchdog_;
    bool closing_ = false;
    const char* call_ = nullptr;  // the X call in progress, if any
    test_support::Clock::time_point call_started_;
    const char* stalled_ = nullptr;  // the call the watchdog cut off
};

}  // namespace road
