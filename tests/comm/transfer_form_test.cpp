// The transfer form: its exact bytes, round trips of every small size and of
// more than one decoding block, plain and enciphered, the decode messages,
// the surplus cut and the names a trailer may give.
#include "comm_support.h"
#include "comm/transfer_form.h"

#include <QFileInfo>
#include <random>

namespace morva::test {
namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Returns void because ASSERT_TRUE leaves by a plain return. That ends only this helper: the test
// is marked failed but goes on. The file is closed on return, so its bytes can be read by the
// conversion that follows.
void writeAll(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

TEST(TransferForm, SizeCodeTakesTheExponentFromTheDigits) {
    // The code is the first digit and the number of digits after it, cut and not rounded: 2468
    // gives 2 and 3, 999 gives 92. Exponents above 9 continue with letters, A for 10 up to G for
    // 16. The last value is why the digits are counted: as a double, seventeen nines become 10 to
    // the 17th, and a logarithm would give the wrong code.
    const std::pair<qint64, const char*> cases[] = {
        {6, "60"}, {2468, "23"}, {10, "11"}, {1000, "13"}, {999, "92"}, {1000000000000000LL, "1F"},
        {9999999999LL, "99"}, {10000000000LL, "1A"}, {10000000000000000LL, "1G"}, {99999999999999999LL, "9G"}};
    for (const auto& [s, code] : cases) EXPECT_EQ(comm::sizeCode(s).toStdString(), code) << s;
}

TEST(TransferForm, CommandsWriteTheExactFormAndRestoreBytesAndName) {
    CommRunner r;
    QTemporaryDir src;
    const QString a = src.filePath(QStringLiteral("a.bin"));
    writeAll(a, QByteArray("\x01\xAB\xFF", 3));
    r.wb->rc.JMmry[7] = a;
    r.run("7%CTF ");
    ASSERT_FALSE(r.failed()) << r.out();
    const QString text = r.tmpFile(QStringLiteral("BTxtTmp.TXT"));
    EXPECT_EQ(readAll(text), QByteArray("|BF|_60_01ABFFZ|*|\r\n|a.bin|_3B"));
    EXPECT_TRUE(r.printed.contains(QStringLiteral("テキストファイルに変換")));
    // The path of the text goes into another J cell, and the number before the command picks the
    // cell. The result takes its name from the trailer and lands in the temporary folder, so the
    // source a.bin is not overwritten.
    r.wb->rc.JMmry[8] = text;
    r.run("8%CBF ");
    ASSERT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(readAll(r.tmpFile(QStringLiteral("a.bin"))), QByteArray("\x01\xAB\xFF", 3));
    EXPECT_TRUE(r.printed.contains(QStringLiteral("ZEnd")));
    EXPECT_TRUE(r.printed.contains(QStringLiteral("|a.bin|_3B")));
    EXPECT_TRUE(r.printed.contains(QStringLiteral("3B  0")));
    EXPECT_TRUE(r.printed.contains(QStringLiteral("バイナリファイルに変換")));
}

TEST(TransferForm, CommandRefusals) {
    CommRunner r;
    QTemporaryDir src;
    writeAll(src.filePath(QStringLiteral("empty")), QByteArray());
    r.wb->rc.JMmry[1] = src.filePath(QStringLiteral("empty"));
    r.run("1%CTF ");
    EXPECT_EQ(r.lbl(Lbl2), "データが記録されていない");
    r.run("1%CBF ");
    EXPECT_EQ(r.lbl(Lbl2), "データが記録されていない");
    // Input and output would be the same file here, and opening it for writing would destroy the
    // text to be read. It is given one byte so that the refusal cannot be the one for empty files.
    r.wb->rc.JMmry[2] = r.tmpFile(QStringLiteral("BTxtTmp.TXT"));
    writeAll(r.tmpFile(QStringLiteral("BTxtTmp.TXT")), QByteArray("x"));
    const QStringList out = r.run("2%CTF ");
    EXPECT_EQ(line(out, 0), " エラー  入出力のファイル名が同じ");
    r.run("22001%CTF ");
    EXPECT_TRUE(r.failed());
    r.wb->rc.JMmry[3] = src.filePath(QStringLiteral("none"));
    r.run("3%CTF ");
    // A file that is not there is only shown on the label; the program does not count as failed.
    EXPECT_FALSE(r.failed());
    EXPECT_TRUE(r.lbl(Lbl2).find("ファイルが見つからない") == 0) << r.lbl(Lbl2);
}

TEST(TransferForm, EveryKindRoundTripsPlainAndEnciphered) {
    CommRunner r;
    QTemporaryDir src;
    // A fixed seed gives the same bytes on each run, so a failing size can be repeated.
    std::mt19937 rng(15);
    // With this switch off, the enciphered passes below still decode, because the 10 handed to
    // textToBinary asks for it.
    r.wb->cm.CmcRcvQSw = 0;
    std::vector<qint64> sizes;
    for (qint64 n = 1; n <= 3000; ++n) sizes.push_back(n);
    sizes.push_back(1024001);
    for (const bool enc : {false, true}) {
        for (qint64 n : sizes) {
            SCOPED_TRACE(n);
            QByteArray b(n, Qt::Uninitialized);
            for (char& c : b) c = char(rng());
            const QString name = QStringLiteral("f%1.bin").arg(n);
            const QString path = src.filePath(name);
            writeAll(path, b);
            const comm::Encoded e = comm::binaryToText(r.in, path, name, enc ? QStringLiteral("QF") : QStringLiteral("BF"));
            ASSERT_TRUE(e.ok);
            EXPECT_EQ(e.length, QFileInfo(e.path).size());
            const comm::Decoded d = comm::textToBinary(r.in, e.path, enc ? 10 : 0);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.path, r.tmpFile(name));
            EXPECT_EQ(d.endMessage, QStringLiteral("ZEnd"));
            ASSERT_EQ(readAll(d.path), b);
            // Both passes use the same names, so an output left behind could be taken for the
            // result of a later decode that wrote nothing.
            QFile::remove(d.path);
            QFile::remove(path);
            r.printed.clear();
        }
    }
}

TEST(TransferForm, EncipheredFormDependsOnTheTableAndIsRefusedPlain) {
    CommRunner r;
    QTemporaryDir src;
    const QString a = src.filePath(QStringLiteral("k.bin"));
    writeAll(a, QByteArray("\x01\xAB\xFF", 3));
    // The reversed table turns digit d into 9 - d, so the data 01 begin with 98, while the size
    // code 60 in the header stays plain.
    r.wb->set.CmcBT = QStringLiteral("9876543210");
    ASSERT_TRUE(comm::binaryToText(r.in, a, QStringLiteral("k.bin"), QStringLiteral("QF")).ok);
    const QByteArray q = readAll(r.tmpFile(QStringLiteral("BTxtTmp.TXT")));
    EXPECT_TRUE(q.startsWith("|QF|_60_98")) << q.constData();   // 0 -> 9, 1 -> 8
    EXPECT_FALSE(q.contains("01ABFF"));
    const comm::Decoded plain = comm::textToBinary(r.in, r.tmpFile(QStringLiteral("BTxtTmp.TXT")), 0);
    EXPECT_TRUE(plain.refused);
    EXPECT_TRUE(r.printed.contains(QStringLiteral("バイナリデータテキストでない")));
    EXPECT_EQ(r.wb->EscKey, 2);
    // The refusal left EscKey at 2; it is cleared so that the next decode does not begin with a
    // stop pending.
    r.wb->EscKey = 0;
    const comm::Decoded back = comm::textToBinary(r.in, r.tmpFile(QStringLiteral("BTxtTmp.TXT")), 10);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(readAll(back.path), QByteArray("\x01\xAB\xFF", 3));
}

TEST(TransferForm, DecodeEndsAndTheirMessages) {
    struct Case {
        const char* text;
        QByteArray bytes;     // what the output holds
        const char* message;  // the end message printed
        const char* name;     // the output's name
    };
    // Decoding ends at Z, at the first character that is no upper-case hexadecimal digit, or at
    // the end of the text. A digit without a partner is dropped: 01ABF keeps 01 AB. Lower-case a
    // is reported as 61, its character code. A trailer name is cut to the part after the last
    // slash or backslash; if that leaves blanks, dots or a colon, or if there is no trailer, the
    // output gets the default name of its kind.
    const Case cases[] = {
        {"|BF|_60_01ABFZ|*|\r\n|o.bin|_3B", QByteArray("\x01\xAB", 2), "Zで終了 (データにエラーあり)", "o.bin"},
        {"|BF|_60_01abZ|*|\r\n|l.bin|_2B", QByteArray("\x01", 1), "エラーデータ 61[H]", "l.bin"},
        {"|BF|_60_01AB\x1A", QByteArray("\x01\xAB", 2), "エラーデータ 1A[H]", "BFTmp.Bnr"},
        {"|PF|_60_01A", QByteArray("\x01", 1), "データの最後で終了", "PFTmp.Bnr"},
        {"|SF|_40_0102Z|*|\r\n| . |_2B", QByteArray("\x01\x02", 2), "ZEnd", "SFTmp.WAV"},
        {"|BM|_40_0102Z|*|\r\n|../../x|_2B", QByteArray("\x01\x02", 2), "ZEnd", "x"},
        {"|BF|_40_0102Z|*|\r\n|..|_2B", QByteArray("\x01\x02", 2), "ZEnd", "BFTmp.Bnr"},
        {"|BF|_40_0102Z|*|\r\n|C:\\data\\y.bin|_2B", QByteArray("\x01\x02", 2), "ZEnd", "y.bin"},
        {"|BF|_40_0102Z|*|\r\n|a:b|_2B", QByteArray("\x01\x02", 2), "ZEnd", "BFTmp.Bnr"},
        // A surplus of 1..100 bytes over the count is cut.
        {"|BF|_60_010203Z|*|\r\n|c.bin|_1B", QByteArray("\x01", 1), "ZEnd", "c.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CommRunner r;
        QTemporaryDir src;
        const QString in = src.filePath(QStringLiteral("t.txt"));
        writeAll(in, QByteArray(c.text));
        const comm::Decoded d = comm::textToBinary(r.in, in, 0);
        // Damaged data still count as converted: the bytes before the fault are kept and only the
        // message tells of it.
        ASSERT_TRUE(d.ok) << r.out();
        EXPECT_EQ(QFileInfo(d.path).fileName().toStdString(), c.name);
        // Whatever path the trailer gives, even ../../x, the output must stay directly in the
        // temporary folder.
        EXPECT_EQ(QFileInfo(d.path).absolutePath(), QFileInfo(r.tmp.path()).absoluteFilePath());
        EXPECT_EQ(readAll(d.path), c.bytes);
        EXPECT_TRUE(r.printed.contains(QString::fromUtf8(c.message))) << r.out();
    }
}

TEST(TransferForm, FewerBytesThanTheCountAreReported) {
    CommRunner r;
    QTemporaryDir src;
    const QString in = src.filePath(QStringLiteral("t.txt"));
    // Two pairs of digits against a count of 3B. A count below the data cuts the surplus, but one
    // above it cannot be met and is reported.
    writeAll(in, QByteArray("|BF|_60_0102Z|*|\r\n|s.bin|_3B"));
    const comm::Decoded d = comm::textToBinary(r.in, in, 0);
    EXPECT_TRUE(d.shortOfCount);
    EXPECT_EQ(r.lbl(Lbl2), "バイト数が足りない  2B < 3B");
}

TEST(TransferForm, TextKindsHaveNoBinaryForm) {
    CommRunner r;
    QTemporaryDir src;
    const QString in = src.filePath(QStringLiteral("t.txt"));
    writeAll(in, QByteArray("|TF|_30_abcZ|*|\r\n|t.txt|_3B"));
    EXPECT_TRUE(comm::textToBinary(r.in, in, 0).refused);
    EXPECT_EQ(r.lbl(Lbl1), "処理中止");
}

TEST(TransferForm, MenusPickFilesAndRefuseTheirOwnOutput) {
    CommRunner r;
    QTemporaryDir src;
    const QString a = src.filePath(QStringLiteral("m.bin"));
    writeAll(a, QByteArray("\x10\x20", 2));
    r.host.fileAnswers.push_back(a);
    comm::menuToText(r.in);
    EXPECT_EQ(readAll(r.tmpFile(QStringLiteral("BTxtTmp.TXT"))), QByteArray("|BF|_40_1020Z|*|\r\n|m.bin|_2B"));
    ASSERT_EQ(r.host.dialogs.size(), 1u);
    EXPECT_EQ(r.host.dialogs[0].folder, r.tmp.path());   // TmpDr first
    // The second pick is the menu's own output and is refused before anything is written, so the
    // text of m.bin survives for menuToBinary below.
    r.host.fileAnswers.push_back(r.tmpFile(QStringLiteral("BTxtTmp.TXT")));
    comm::menuToText(r.in);
    EXPECT_EQ(r.lbl(Lbl2), "エラー  入出力のファイル名が同じ");
    EXPECT_EQ(r.host.dialogs[1].folder, src.path());      // remembered
    r.host.fileAnswers.push_back(r.tmpFile(QStringLiteral("BTxtTmp.TXT")));
    comm::menuToBinary(r.in);
    EXPECT_EQ(readAll(r.tmpFile(QStringLiteral("m.bin"))), QByteArray("\x10\x20", 2));
    // An empty answer stands for a cancelled dialog.
    r.host.fileAnswers.push_back(std::nullopt);
    comm::menuToBinary(r.in);
    EXPECT_EQ(r.wb->ErrStop, 32755);
}

TEST(TransferForm, PreparationEntries) {
    CommRunner r;
    comm::openPreparation(r.in);
    EXPECT_EQ(r.wb->tx.TInputSw, QStringLiteral("BnryQ"));
    struct Step {
        const char* entry;
        const char* lbl2;
    };
    // The steps share one runner and build on each other: QF and QON are refused until [ switches
    // the preparation on, while BF needs none. QON then succeeds only after that and the change to
    // QT. The unknown entry at the end clears the label and leaves the chosen kind alone.
    const Step steps[] = {
        {"QF", "暗号通信準備が ON になっていない"},
        {"BF", "CmCnt⑥ を BF に変更"},
        {"QON", "暗号通信準備が ON になっていない"},
        {"[", "暗号通信準備"},
        {"QT", "CmCnt⑥ を QT に変更"},
        {"QON", "元のデータに変換する"},
        {"QOF", "元のデータに変換しない"},
        {"xyz", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.entry);
        r.in.entryModes.at(QStringLiteral("BnryQ"))(r.in, QString::fromUtf8(s.entry));
        EXPECT_EQ(r.lbl(Lbl2), s.lbl2);
    }
    EXPECT_EQ(r.wb->cm.CmcSndBDt, QStringLiteral("QT"));
    // The chosen kind is written into the sixth field of CmCnt, so the label shows QT there.
    EXPECT_EQ(r.lbl(Lbl4), "d,1000,0,0,T,QT,100,N,E");
    EXPECT_EQ(r.host.layouts.back(), 3);
    EXPECT_EQ(r.wb->cm.CmcQSw, 1);
}

} // namespace
} // namespace morva::test
