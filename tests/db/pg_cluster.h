/*
 * Gives database tests a real PostgreSQL server that lives as long as one PgCluster object. The
 * constructor goes through its steps in order and returns at the first failure, leaving the reason
 * in why(). Callers check ok() before they use url(). Both the setup and the shutdown start their
 * server programs through run(), which switches the user when the tests run as root.
 */
#pragma once
// A throwaway PostgreSQL cluster for the tests: initdb into a temporary
// folder, started on a free port with its socket there, stopped and removed
// at the end. As root the server runs as the user "postgres".
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morva::test {

// The unique_ptr member and the declared destructor rule out copying and moving, so one object
// alone stops the server.
class PgCluster {
public:
    PgCluster() {
        const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
        if (!QFile::exists(bin + QStringLiteral("initdb")) || !QFile::exists(bin + QStringLiteral("pg_ctl"))) {
            why_ = QStringLiteral("PostgreSQL 15 is not installed (/usr/lib/postgresql/15/bin); package postgresql");
            return;
        }
        dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/morva-pg-XXXXXX"));
        if (!dir_->isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        port_ = freePort();
        const QString d = dir_->path();
        if (geteuid() == 0) {
            // initdb refuses root: the folder belongs to postgres.
            if (QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), d}) != 0) {
                why_ = QStringLiteral("cannot give the folder to the user postgres");
                return;
            }
        }
        // With trust authentication url() needs no password, and the superuser created here is the
        // user it names.
        if (!run(bin + QStringLiteral("initdb"),
                 {QStringLiteral("-D"), d + QStringLiteral("/data"), QStringLiteral("-U"), QStringLiteral("morva"),
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8")}))
            return;
        // The -w option waits until the server is ready, so ok() means that connections can be
        // made. Losing data in a crash does not matter here, hence fsync=off.
        if (!run(bin + QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), d + QStringLiteral("/data"), QStringLiteral("-l"), d + QStringLiteral("/log"),
                  QStringLiteral("-w"), QStringLiteral("-o"),
                  QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off").arg(port_).arg(d),
                  QStringLiteral("start")}))
            return;
        // Reached only after every step succeeded; the destructor relies on it to know that there
        // is a server to stop.
        started_ = true;
    }
    // The body runs before the members are destroyed, so the server is down before dir_ removes
    // its folder. Fast mode disconnects open clients instead of waiting for them.
    ~PgCluster() {
        if (started_)
            run(QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                {QStringLiteral("-D"), dir_->path() + QStringLiteral("/data"), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("stop")});
    }
    bool ok() const { return started_; }
    QString why() const { return why_; }
    QString url(const QString& db = QStringLiteral("postgres")) const {
        return QStringLiteral("postgresql://morva@127.0.0.1:%1/%2").arg(port_).arg(db);
    }

private:
    // Binding to port 0 lets the system pick a free port, and getsockname reads which one it was.
    // If a step fails, 25432 is used.
    static int freePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0) close(fd);
        return port ? port : 25432;
    }
    bool run(const QString& program, const QStringList& args) {
        QProcess p;
        if (geteuid() == 0) {
            p.setProgram(QStringLiteral("runuser"));
            p.setArguments(QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
        } else {
            p.setProgram(program);
            p.setArguments(args);
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start();
        // waitForFinished is also false when the program could not be started or ran longer than
        // 60 seconds.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            // The end of the output is kept, since the error usually stands there.
            why_ = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()).right(400);
            return false;
        }
        return true;
    }
    std::unique_ptr<QTemporaryDir> dir_;
    int port_ = 0;
    bool started_ = false;
    QString why_;
};

} // namespace morva::test
