#pragma once
// A private X server (Xvfb) for one test, the client's window on it, real input events through the XTest
// extension, and screenshots read back from the window.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

    Rgb at(int x, int y) const {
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

// Xvfb on a display number it picks itself; killed with the object.
class XServer {
public:
    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                         "1280x720x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// A connection to the X server: finds the client's window, reads it back and sends it input.
class Screen {
public:
    explicit Screen(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~Screen() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool open() const { return display_ != nullptr; }
    bool has_xtest() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
    }

    // Waits for the client's mapped 1280 x 720 window and gives it the keyboard focus.
    bool find_window() {
        const bool found = test_support::wait_until(
            [&] {
                Window root = 0, parent = 0;
                Window* children = nullptr;
                unsigned int n = 0;
                if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n) == 0) return false;
                for (unsigned int i = 0; i < n; ++i) {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(display_, children[i], &a) != 0 && a.map_state == IsViewable &&
                        a.width == 1280 && a.height == 720) {
                        window_ = children[i];
                    }
                }
                if (children != nullptr) XFree(children);
                return window_ != 0;
            },
            std::chrono::seconds(60), std::chrono::milliseconds(20));
        if (!found) return false;
        move(640, 360);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
        return true;
    }

    Shot shot() {
        Shot s;
        XImage* image = XGetImage(display_, window_, 0, 0, 1280, 720, AllPlanes, ZPixmap);
        if (image == nullptr) return s;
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
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(display_, -1, rx, ry, CurrentTime);
        XSync(display_, False);
    }
    // Button 1 (left), 3 (right); 4 and 5 are the wheel.
    void button(unsigned int b) {
        XTestFakeButtonEvent(display_, b, True, CurrentTime);
        XTestFakeButtonEvent(display_, b, False, CurrentTime);
        XSync(display_, False);
    }
    void key(KeySym sym, bool shift = false) {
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
    Display* display_ = nullptr;
    Window window_ = 0;
};

}  // namespace road
