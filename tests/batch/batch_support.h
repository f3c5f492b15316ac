#pragma once
// Runs the real program as a script would and keeps what it printed.
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace morva::test {

struct Result {
    int exit = -1;   // -1: it did not end normally
    std::string out, err;
};

// The test process's own environment already points the user's folders at
// folders of the tests (see test_main).
inline Result runMorva(const QStringList& args, const QByteArray& input = {},
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(MORVA_BIN));
    p.setArguments(args);
    p.start();
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    Result r;
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace morva::test
