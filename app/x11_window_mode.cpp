/*
 * Finds the main window of a started program and asks the window manager to give it a mode. The
 * constructor records the windows already listed, so it has to run before the program starts;
 * watch() then sets the timer going. Each tick() first extends family_, the known process tree,
 * and then compares the owners of new windows with it. A match goes through apply(), and a match
 * or the time limit ends in finish(), which emits done() and schedules the deletion.
 */
#include "app/x11_window_mode.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>

#include <xcb/res.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace morva {

namespace {

// xcb allocates its replies with malloc(), so they need free() and not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The parent of each process, from /proc/<pid>/stat ("pid (name) state ppid ...").
std::map<qint64, qint64> parents() {
    std::map<qint64, qint64> m;
    const QStringList dirs = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dirs) {
        bool ok = false;
        const qint64 pid = d.toLongLong(&ok);
        if (!ok) continue;
        QFile f(QStringLiteral("/proc/") + d + QStringLiteral("/stat"));
        // A process may end between the listing and this open; it is left out then.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray s = f.read(512);
        // The name may hold blanks and parentheses: the fields follow the last ')'.
        const qsizetype close = s.lastIndexOf(')');
        if (close < 0) continue;
        // Skips the parenthesis and the blank: "42 (a b) S 7 ..." leaves "S 7 ...", so fields[1]
        // is the parent, 7.
        const QList<QByteArray> fields = s.mid(close + 2).split(' ');
        if (fields.size() < 2) continue;
        m[pid] = fields[1].toLongLong();
    }
    return m;
}

// The children of a process from each of its threads' lists; false when
// the kernel keeps no such lists.
bool childrenOf(qint64 pid, std::set<qint64>* out) {
    const QString task = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tids = QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    bool listed = false;
    for (const QString& t : tids) {
        QFile f(task + QChar('/') + t + QStringLiteral("/children"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        listed = true;
        // An empty piece after the last blank does not parse as a number and is dropped.
        for (const QByteArray& c : f.readAll().split(' ')) {
            bool ok = false;
            const qint64 child = c.trimmed().toLongLong(&ok);
            if (ok) out->insert(child);
        }
    }
    return listed || tids.isEmpty();   // a process that has ended has no children to list
}

} // namespace

X11WindowMode::X11WindowMode(xcb_connection_t* c, xcb_window_t root, WindowMode mode, QObject* parent)
    : QObject(parent), c_(c), root_(root), mode_(mode) {
    for (xcb_window_t w : clients()) before_.insert(w);
    connect(&timer_, &QTimer::timeout, this, &X11WindowMode::tick);
}

xcb_window_t X11WindowMode::rootOf(xcb_connection_t* c) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_connection_t* X11WindowMode::appConnection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void X11WindowMode::watch(qint64 pid, int timeoutMs, int pollMs) {
    // The tree starts with this process alone; addChildren() adds the rest at each tick.
    family_.insert(pid);
    timeoutMs_ = timeoutMs;
    clock_.start();
    timer_.start(pollMs);
}

xcb_atom_t X11WindowMode::atom(const char* name) {
    const QByteArray key(name);
    if (auto it = atoms_.find(key); it != atoms_.end()) return it->second;
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(key.size()), name), nullptr));
    // A failure is not cached, so the next call asks the server again.
    if (!r) return XCB_ATOM_NONE;
    atoms_[key] = r->atom;
    return r->atom;
}

std::vector<xcb_window_t> X11WindowMode::clients() {
    std::vector<xcb_window_t> out;
    // The windows the window manager manages; none without one that could be asked.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 65536), nullptr));
    if (!r || r->format != 32) return out;
    const auto* ws = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes, and a window id takes four: 12 bytes are three windows.
    out.assign(ws, ws + xcb_get_property_value_length(r.get()) / 4);
    return out;
}

// Asks the server's resource extension first, then the window's own properties; 0 means that no
// process is known.
qint64 X11WindowMode::pidOf(xcb_window_t w) {
    if (resPid_ < 0) {
        // Set before the tests, so that each one that fails leaves "no extension" as the lasting
        // answer and they run only once per object.
        resPid_ = 0;
        // Over a network (ssh -X) the server's processes are not this machine's.
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        // A local server is reached through a Unix socket, while a display forwarded by ssh is a
        // TCP connection and fails here.
        const bool local = getsockname(xcb_get_file_descriptor(c_), reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
                           addr.ss_family == AF_UNIX;
        // This reply belongs to the connection's cache and must not be freed, so it is no Reply.
        const xcb_query_extension_reply_t* ext = local ? xcb_get_extension_data(c_, &xcb_res_id) : nullptr;
        if (ext && ext->present) {
            Reply<xcb_res_query_version_reply_t> v(
                xcb_res_query_version_reply(c_, xcb_res_query_version(c_, 1, 2), nullptr));
            // Client process ids came with version 1.2.
            if (v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2))) resPid_ = 1;
        }
    }
    if (resPid_ == 1) {
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        Reply<xcb_res_query_client_ids_reply_t> r(
            xcb_res_query_client_ids_reply(c_, xcb_res_query_client_ids(c_, 1, &spec), nullptr));
        if (r) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
                if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
                return qint64(*xcb_res_client_id_value_value(it.data));
            }
        }
    }
    // The window's own word counts only for a client of this machine.
    Reply<xcb_get_property_reply_t> host(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, 256), nullptr));
    if (host && host->format == 8 && xcb_get_property_value_length(host.get()) > 0) {
        const QByteArray name(static_cast<const char*>(xcb_get_property_value(host.get())),
                              xcb_get_property_value_length(host.get()));
        // constData() is read up to the first zero byte, so a terminator stored in the property
        // does not spoil the comparison. A window without a machine name passes on to _NET_WM_PID.
        if (QString::fromLatin1(name.constData()) != QSysInfo::machineHostName()) return 0;
    }
    Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!p || p->format != 32 || xcb_get_property_value_length(p.get()) < 4) return 0;
    return qint64(*static_cast<const uint32_t*>(xcb_get_property_value(p.get())));
}

// A transient window is refused, and one that states no type counts as normal. Otherwise the
// normal type may stand anywhere in the list: a utility type followed by the normal one passes.
bool X11WindowMode::mainWindow(xcb_window_t w) {
    Reply<xcb_get_property_reply_t> t(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (t && xcb_get_property_value_length(t.get()) > 0) return false;
    Reply<xcb_get_property_reply_t> types(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 32), nullptr));
    if (!types || types->format != 32 || xcb_get_property_value_length(types.get()) == 0) return true;
    const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
    const xcb_atom_t normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    return std::find(a, a + xcb_get_property_value_length(types.get()) / 4, normal) !=
           a + xcb_get_property_value_length(types.get()) / 4;
}

void X11WindowMode::addChildren() {
    // Starts from all known processes, not just the first, so that new children are still found
    // when a process in between has ended. Only pids new to family_ go into the next round, which
    // ends the loop.
    std::set<qint64> todo = family_;
    while (!todo.empty()) {
        std::set<qint64> found;
        // Without the kernel's lists the whole step is done from the parent table instead.
        for (qint64 pid : todo)
            if (!childrenOf(pid, &found)) return addChildrenFromParents();
        todo.clear();
        for (qint64 c : found)
            if (family_.insert(c).second) todo.insert(c);
    }
}

void X11WindowMode::addChildrenFromParents() {
    const std::map<qint64, qint64> pp = parents();
    // One pass is not enough, as the map runs by pid and a child may come before its parent. With
    // 10 known, 20 a child of 10 and 5 a child of 20, the first pass adds 20 and the second adds
    // 5.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : pp)
            if (family_.count(parent) && family_.insert(pid).second) grew = true;
    }
}

void X11WindowMode::tick() {
    // Children of children that have ended are lost: look at each tick, not
    // only when a window comes.
    addChildren();
    for (xcb_window_t w : clients()) {
        if (before_.count(w)) continue;
        auto it = pids_.find(w);
        // The owner is looked up once per window, with 0 for one that is no main window. The test
        // against family_ is repeated at each tick, because the owner may join the tree later.
        if (it == pids_.end()) it = pids_.emplace(w, mainWindow(w) ? pidOf(w) : 0).first;
        if (it->second > 0 && family_.count(it->second)) {
            apply(w);
            return finish(w);
        }
    }
    // Tested after the search, so a window found in the last tick still counts.
    if (clock_.elapsed() >= timeoutMs_) finish(XCB_WINDOW_NONE);
}

// The messages go to the root window with the substructure masks, where a window manager listens;
// e.window names the window meant.
void X11WindowMode::apply(xcb_window_t w) {
    auto send = [&](const char* type, std::initializer_list<uint32_t> data) {
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom(type);
        int i = 0;
        // The message holds five words and the longest list below has four; the rest stay zero
        // from the memset.
        for (uint32_t d : data) e.data.data32[i++] = d;
        // Checked, so a window gone meanwhile is no error on the workbench's own connection.
        std::free(xcb_request_check(
            c_, xcb_send_event_checked(c_, 0, root_,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                       reinterpret_cast<const char*>(&e))));
    };
    // Source 2: the request comes from the user's own start of the program,
    // as from a task bar, so focus-stealing prevention lets it through.
    constexpr uint32_t kAdd = 1, kUser = 2, kIconic = 3;
    switch (mode_) {
    case WindowMode::Minimized:
        send("WM_CHANGE_STATE", {kIconic});
        break;
    case WindowMode::Maximized:
        // One message carries both directions, so the window manager can change them together.
        send("_NET_WM_STATE", {kAdd, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                               kUser});
        send("_NET_ACTIVE_WINDOW", {kUser, XCB_CURRENT_TIME});
        break;
    case WindowMode::Normal:
        send("_NET_ACTIVE_WINDOW", {kUser, XCB_CURRENT_TIME});
        break;
    }
    xcb_flush(c_);
}

void X11WindowMode::finish(xcb_window_t w) {
    timer_.stop();
    emit done(w);
    // Not a plain delete: this runs inside a signal of timer_, which is a member of this object.
    deleteLater();
}

} // namespace morva
