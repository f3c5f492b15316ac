// The settings line DBSet and the two query languages compiled to SQL.
#include "db/dbset.h"
#include "db/query.h"
#include "support/runner.h"

#include <gtest/gtest.h>

namespace morva::test {
namespace {

using namespace morva::db;

// Plain UTF-8 strings let gtest print both sides readably when a comparison fails.
std::string s(const QString& q) { return q.toStdString(); }

TEST(DbSet, EachFieldAppliedUntilTheFirstBadOne) {
    // The expected values describe the state after the line was read, also for a refused line,
    // because the fields before the bad one stay applied.
    struct Case {
        const char* line;
        const char* report;   // "" when the line is good
        const char* andSym;   // the symbols afterwards
        const char* orSym;
        const char* notSym;
        bool allowChange;
        int width;
    };
    // For example, the third line is refused at the OR symbol, yet its 0 for changes, its width
    // 700 and its AND symbol are already in force, while OR and NOT keep their former values. The
    // widths 0 and 10001 lie just outside the accepted range, and 10000 is still taken.
    const Case cases[] = {
        {"1,0,C,0,1,500,;,|,~", "", ";", "|", "~", true, 500},
        {" 0, 1, S, CSV, 0, 10000, ＆, ∪, ￣ rest", "", "＆", "∪", "￣", false, 10000},
        // The OR symbol equal to AND: AND was applied, OR and NOT were not.
        {"0,0,C,0,1,700,&,&,!", "AND記号 と OR記号 が同じ", "&", "|", "~", false, 700},
        {"1,0,C,0,1,500,;,|,;", "AND記号 と NOT記号 が同じ", ";", "|", "~", true, 500},
        {"1,0,C,0,1,500,;,|,|", "OR記号 と NOT記号 が同じ", ";", "|", "~", true, 500},
        {"1,0,C,0,1,500,;,|,,", "区切り文字にコンマ(,)は使用できない", ";", "|", "~", true, 500},
        {"2,0,C,0,1,500,;,|,~", "DBSet の設定が正しくない 1", ";", "|", "~", true, 500},
        {"0,0,X,0,1,500,;,|,~", "DBSet の設定が正しくない 3", ";", "|", "~", false, 500},
        {"1,0,C,0,1,0,;,|,~", "DBSet の設定が正しくない 6", ";", "|", "~", true, 500},
        {"1,0,C,0,1,10001,;,|,~", "DBSet の設定が正しくない 6", ";", "|", "~", true, 500},
        {"1,0,C,0,1,500,,|,~", "DBSet の設定が正しくない 7", ";", "|", "~", true, 500},
        {"1,0,C,0,1,500,;,|,", "DBSet の設定が正しくない 9", ";", "|", "~", true, 500},
        {"1,0,C,0,1,500,;", "DBSet コンマ(,) がない 7", ";", "|", "~", true, 500},
        {"1", "DBSet コンマ(,) がない 1", ";", "|", "~", true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Runner r;
        DbState& d = r.wb->db;
        // Preset to true so that a leading 0 shows as a change, while a line refused at its first
        // field leaves it as it was.
        d.allowChange = true;
        const bool good = DBSetTr(r.in, QString::fromUtf8(c.line));
        EXPECT_EQ(good, *c.report == 0);
        if (!good) {
            EXPECT_EQ(s(r.wb->LastMsg), c.report);
            EXPECT_EQ(s(r.wb->ErrProcRpt), "DBSetTr");
        }
        EXPECT_EQ(s(d.SrchDvAnd), c.andSym);
        EXPECT_EQ(s(d.SrchDvOr), c.orSym);
        EXPECT_EQ(s(d.SrchDvNot), c.notSym);
        // The second copy of the AND symbol has to follow the first, after a refused line as well.
        EXPECT_EQ(s(d.SrchDvAndI), c.andSym);
        EXPECT_EQ(d.allowChange, c.allowChange);
        EXPECT_EQ(d.colWidth, c.width);
    }
}

// The flag marks a binary field. Queries count the fields from 1, so 2 means the second entry
// here, and 4 is already out of range.
Target threeFields() {
    Target t;
    t.table = QStringLiteral("品目");
    t.fields = {{QStringLiteral("番号"), false}, {QStringLiteral("数量"), false}, {QStringLiteral("画像"), true}};
    return t;
}
// The order is AND, OR, NOT, the same as in the settings line.
const Symbols kSym{QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("~")};

TEST(FieldSearch, GroupsConditionsAndBoundValues) {
    struct Case {
        const char* query;
        const char* sql;
        QStringList binds;
    };
    const Case cases[] = {
        // Two conditions of field 2 joined by AND inside the outer "( (" ") )".
        {"2[>10;<20]", "SELECT * FROM \"品目\" WHERE ( (( \"数量\" > ? ) AND ( \"数量\" < ? )) )", {"10", "20"}},
        {" 1[=3] | ~2[ ~<>4 ]",
         "SELECT * FROM \"品目\" WHERE ( (( \"番号\" = ? )) OR ( NOT (( NOT \"数量\" <> ? ))) )", {"3", "4"}},
        {"1[B1 AND 5;I1,'2',3;N7]",
         "SELECT * FROM \"品目\" WHERE ( (( \"番号\" BETWEEN ? AND ? ) AND ( \"番号\" IN (?, ?, ?) ) AND "
         "( \"番号\" NOT IN (?) )) )",
         {"1", "5", "1", "2", "3", "7"}},
        // A pattern: the case rule's folding, "'" doubled inside.
        {"1['O''Brien%']", "SELECT * FROM \"品目\" WHERE ( (( LOWER(CAST(\"番号\" AS TEXT)) LIKE ? )) )",
         {"o'brien%"}},
        // A value that tries to leave its quotes stays one bound value.
        {"1[='x'' OR ''1''=''1']", "SELECT * FROM \"品目\" WHERE ( (( \"番号\" = ? )) )", {"x' OR '1'='1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const Compiled r = fieldSearch(threeFields(), QString::fromUtf8(c.query), kSym);
        ASSERT_TRUE(r.ok()) << s(r.error);
        EXPECT_EQ(s(r.sql.text), c.sql);
        QStringList binds;
        // Values are compared as text, so the test fixes their order and content but not the type
        // they are bound with.
        for (const QVariant& v : r.sql.binds) binds << v.toString();
        EXPECT_EQ(binds, c.binds);
    }
}

TEST(FieldSearch, Messages) {
    // Both ends of the field numbers are tried, 0 and 4 for three fields. A closing bracket that
    // is missing gives the same message whether the query ends after a value or after a symbol,
    // and two groups in a row need a symbol between them.
    const struct { const char* query; const char* message; } cases[] = {
        {"4[=1]", "フィールドNo. が不正"},
        {"0[=1]", "フィールドNo. が不正"},
        {"2[>10", "] がない"},
        {"2[>10;", "] がない"},
        {"2>10]", "[ がない"},
        {"[>10]", "フィールドNo. がない"},
        {"x", "[ がない"},
        {"2[10]", "演算子  or  ' がない"},
        {"2[>10]1[=1]", "][ 括弧間にAND記号(;), OR記号(|)がない"},
        {"2['abc]", "' がない"},
        {"2[='abc]", "' がない"},
        {"", "文字列がない"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Compiled r = fieldSearch(threeFields(), QString::fromUtf8(c.query), kSym);
        EXPECT_EQ(s(r.error), c.message);
        // A refused query must leave no half-built SQL behind that a caller could run.
        EXPECT_TRUE(r.sql.text.isEmpty());
    }
}

TEST(CharSearch, TermsFieldsAndBinaryFields) {
    // Over "*": the binary field is left out, the others joined by OR.
    Compiled r = charSearch(threeFields(), QStringLiteral("*"), QStringLiteral("%A%;~%b%"), kSym);
    ASSERT_TRUE(r.ok());
    // The terms are repeated for each field, so both have to hold within the same field; matches
    // spread over two fields do not count.
    EXPECT_EQ(s(r.sql.text),
              "SELECT * FROM \"品目\" WHERE ((LOWER(CAST(\"番号\" AS TEXT)) LIKE ?) AND ( NOT LOWER(CAST(\"番号\" AS "
              "TEXT)) LIKE ?)) OR ((LOWER(CAST(\"数量\" AS TEXT)) LIKE ?) AND ( NOT LOWER(CAST(\"数量\" AS TEXT)) "
              "LIKE ?))");
    // Two terms over two searchable fields make four values, bound in the order of the
    // placeholders.
    ASSERT_EQ(r.sql.binds.size(), 4);
    // The pattern is folded to lower case before binding, to match the LOWER around the column.
    EXPECT_EQ(r.sql.binds[0].toString(), QStringLiteral("%a%"));

    Target pg = threeFields();
    // PostgreSQL needs two additions. COLLATE "C" keeps LOWER to the ASCII letters, in line with
    // the folding of the pattern, and the empty ESCAPE turns off the backslash, which LIKE would
    // otherwise take as its escape character.
    pg.dialect = Dialect::PostgreSQL;
    r = charSearch(pg, QStringLiteral("番号"), QStringLiteral("%Ａ\\%|x"), kSym);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(s(r.sql.text),
              "SELECT * FROM \"品目\" WHERE ((LOWER(CAST(\"番号\" AS TEXT) COLLATE \"C\") LIKE ? ESCAPE '') OR "
              "(LOWER(CAST(\"番号\" AS TEXT) COLLATE \"C\") LIKE ? ESCAPE ''))");
    // Only A..Z fold; a full-width letter stays as it is.
    EXPECT_EQ(r.sql.binds[0].toString(), QStringLiteral("%Ａ\\%"));

    // A symbol at the end leaves an empty term, which is refused like an empty query. The letters
    // a to p are 16 terms, one more than the limit.
    const struct { const char* field; const char* query; const char* message; } bad[] = {
        {"画像", "%a%", "バイナリデータ は検索できない"},
        {"*", "", "文字列がない"},
        {"*", "a;", "文字列がない"},
        {"*", "a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p", "検索語が多すぎる (15 まで)"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.query);
        r = charSearch(threeFields(), QString::fromUtf8(c.field), QString::fromUtf8(c.query), kSym);
        EXPECT_EQ(s(r.error), c.message);
    }
    // With "*" binary fields are skipped without a message, so a table that has no other kind
    // needs an error of its own instead of an empty condition.
    Target blobs;
    blobs.table = QStringLiteral("b");
    blobs.fields = {{QStringLiteral("x"), true}, {QStringLiteral("y"), true}};
    EXPECT_EQ(s(charSearch(blobs, QStringLiteral("*"), QStringLiteral("%a%"), kSym).error), "バイナリフィールドしかない");
}

TEST(QueryNames, QuotedWhateverTheyHold) {
    Target t;
    // A quote inside the name is doubled so that it cannot end the quoted name; the bracket needs
    // no change within double quotes.
    t.table = QStringLiteral("Order \"Details\"]");
    EXPECT_EQ(s(selectAll(t, QStringLiteral("*")).text), "SELECT * FROM \"Order \"\"Details\"\"]\"");
    // Naming a single field still selects all columns; it only limits the records to those where
    // that field has a value.
    EXPECT_EQ(s(selectAll(t, QStringLiteral("a b")).text),
              "SELECT * FROM \"Order \"\"Details\"\"]\" WHERE \"a b\" IS NOT NULL");
}

} // namespace
} // namespace morva::test
