// A small X client for desktop.py beside it, the desktop that the end-to-end
// tests and the benchmark's end-to-end part run the program on, which cannot
// see the display from Python alone:
//
//   xwatch maps                        one line per top-level window created,
//                                      mapped, unmapped or destroyed: time,
//                                      event, window, and at a map its
//                                      WM_CLASS instance and title
//   xwatch ping WINDOW MS              a _NET_WM_PING to WINDOW every MS
//                                      milliseconds until standard input
//                                      closes, then how long the longest wait
//                                      for an answer was
//
// Times are seconds on the monotonic clock, the one Python's time.monotonic()
// reads, so that they line up with the callers' own.
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// WM_CLASS holds the instance and the class, each ended by a zero byte.
std::string instanceName(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                                                              0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0)
        return "-";
    const char *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
    return std::string(value, strnlen(value, size_t(xcb_get_property_value_length(reply.get()))));
}

std::string windowName(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME,
                                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0)
        return "";
    return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
}

void print(const char *what, xcb_window_t window, const std::string &name = "-")
{
    std::printf("%.6f %s 0x%x %s\n", now(), what, window, name.c_str());
    std::fflush(stdout);
}

int watchMaps(xcb_connection_t *connection, xcb_window_t root)
{
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(connection);
    std::printf("%.6f watching\n", now());
    std::fflush(stdout);
    // Windows that the window manager frames are children of the root when
    // they are made; they are followed wherever they are put afterwards.
    std::map<xcb_window_t, bool> followed;
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == root && !created->override_redirect && !followed.count(created->window)) {
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection, created->window, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(connection);
                followed[created->window] = true;
                print("create", created->window);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (mapped->event == mapped->window && followed.count(mapped->window))
                print("map", mapped->window,
                      instanceName(connection, mapped->window) + " " + windowName(connection, mapped->window));
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *unmapped = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
            if (unmapped->event == unmapped->window && followed.count(unmapped->window))
                print("unmap", unmapped->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *destroyed = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
            if (destroyed->event == destroyed->window && followed.erase(destroyed->window))
                print("destroy", destroyed->window);
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    return 0;
}

int ping(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, int intervalMs)
{
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t netWmPing = atom(connection, "_NET_WM_PING");
    // The answer is sent to the root window, as the window manager would get
    // it; toolkits differ in the mask they send it with.
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootMask);

    // Our pings carry a mark in their time stamp, so that answers to the
    // window manager's own are told apart.
    constexpr uint32_t Mark = 0x5a000000;
    std::map<uint32_t, double> waiting;
    uint32_t sent = 0, answered = 0;
    double longest = 0;
    double next = now();
    const int xfd = xcb_get_file_descriptor(connection);
    for (;;) {
        const double t = now();
        if (t >= next) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = netWmPing;
            message.data.data32[1] = Mark | ++sent;
            message.data.data32[2] = window;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
            xcb_flush(connection);
            waiting[Mark | sent] = t;
            next += intervalMs / 1000.0;
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int timeout = std::max(0, int((next - now()) * 1000.0) + 1);
        if (poll(fds, 2, timeout) < 0)
            continue;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[64];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *reply = reinterpret_cast<xcb_client_message_event_t *>(event);
                const auto found = waiting.find(reply->data.data32[1]);
                if (reply->type == protocols && reply->data.data32[0] == netWmPing && found != waiting.end()) {
                    longest = std::max(longest, now() - found->second);
                    waiting.erase(found);
                    ++answered;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return 1;
    }
    // A ping still unanswered at the end has waited all this time.
    const double end = now();
    for (const auto &[stamp, when] : waiting)
        longest = std::max(longest, end - when);
    std::printf("sent=%u answered=%u longestMs=%.1f\n", sent, answered, longest * 1000.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!(mode == "maps" && argc == 2) && !(mode == "ping" && argc == 4)) {
        std::fprintf(stderr, "usage: xwatch maps | ping WINDOW MS\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "xwatch: no display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const int result = mode == "maps"
        ? watchMaps(connection, root)
        : ping(connection, root, xcb_window_t(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]));
    xcb_disconnect(connection);
    return result;
}
