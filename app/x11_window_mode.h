#pragma once
// The window mode of a started outside program on X11. An X program cannot
// be told its initial window state the way it is started, so the first
// window the program maps is looked for and the window manager is asked to
// maximise, iconify or activate it (EWMH / ICCCM client messages).
//
// The program's window is its first normal top-level window (no splash, no
// dialog) owned by the started process: a local X server's resource extension
// names the client's process, else the window's _NET_WM_PID. A program that
// starts its window from a child process is found through the children of
// the started process (/proc), as long as they are seen while their parents
// live. Nothing is touched when no window comes before the time is up (a
// program handing its file to one already running, a window on another
// machine).
#include "base/host.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <map>
#include <set>
#include <vector>

#include <xcb/xcb.h>

namespace morva {

class X11WindowMode : public QObject {
    Q_OBJECT
public:
    // Notes the windows that exist already; call before the program starts.
    // `c` stays owned by the caller and must outlive this object.
    X11WindowMode(xcb_connection_t* c, xcb_window_t root, WindowMode mode, QObject* parent = nullptr);
    // Looks for the window of `pid` every `pollMs` for at most `timeoutMs`;
    // emits done() and deletes itself at the end.
    void watch(qint64 pid, int timeoutMs = 15000, int pollMs = 100);

    // The first screen's root window of a connection.
    static xcb_window_t rootOf(xcb_connection_t* c);
    // The connection of the workbench's own windows; nullptr off X11.
    static xcb_connection_t* appConnection();

signals:
    // The window that was asked for the mode; XCB_WINDOW_NONE when none came.
    void done(quint32 window);

private:
    void tick();
    bool owned(xcb_window_t w);
    void apply(xcb_window_t w);
    std::vector<xcb_window_t> clients();
    // The process of a window: the server's word, else _NET_WM_PID of this host.
    qint64 pidOf(xcb_window_t w);
    // A splash, a dialog or a window standing for another is no program's main window.
    bool mainWindow(xcb_window_t w);
    void addChildren();
    void addChildrenFromParents();
    void finish(xcb_window_t w);
    xcb_atom_t atom(const char* name);   // interned once

    xcb_connection_t* c_;
    xcb_window_t root_;
    WindowMode mode_;
    std::set<xcb_window_t> before_;
    std::map<xcb_window_t, qint64> pids_;   // new windows and their processes
    std::set<qint64> family_;                // the started process and its children seen
    QTimer timer_;
    QElapsedTimer clock_;
    int timeoutMs_ = 0;
    int resPid_ = -1;                        // -1 not asked, 0 no resource extension
    std::map<QByteArray, xcb_atom_t> atoms_;
};

} // namespace morva
