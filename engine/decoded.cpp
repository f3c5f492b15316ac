// The decoded form of the program text: the text read once, run many times.
//
// Reading the text at every step (digits, index forms, the walk to the "_"
// of a skip) costs more than the arithmetic itself, so a text is decoded
// into ops: the command at an offset with its operands read, its literal
// converted to an extended value, its skip end and the label position of a
// jump resolved, its end offset (what the position cell shows after it).
// The ops are laid out as code, one after the other in the order they
// follow each other (see build()): an op's successor is the next op in
// memory, so the step loop need not wait for a load to find it, and a jump
// or a skip holds the index of the op it goes to. entry[] finds the op of
// any offset, decoded the first time that offset is entered: a return, a
// skip by tens of characters or a start at the cursor may land inside what
// was written as one command. Common pairs run as one op (a value and the
// operator after it, a store and the jump after it), so does a value, an
// operator, a value and "=" where nothing is pending before them, and an op
// whose successor is of a common kind goes on to its handler directly.
//
// The decoded path shares the Engine's state and step bookkeeping with the
// text path and runs only the common commands in their plain forms; each
// op commits only once it is sure to succeed. Everything else (rarer
// commands, hand-backs, every error) is one step of the text path at that
// offset (Engine::slowStep), so those keep exactly the text path's
// behaviour. Functions and memory forms whose end is fixed by the text call
// the text path's routine for their effect and remember where they end.
//
// Where the form lives: a small cache per thread (two forms, the run text
// and a graph segment, which alternate), found again by comparing the whole
// text with the copy the form was decoded from, so a new transfer or an edit
// between calls never runs a stale form. The patch command "u" writes into
// the text: the form is dropped and the call goes on on the text path, as
// do the next few calls (a program that patches itself in its loop would
// build a form at every call). Texts
// above kMaxFormText characters, calls with few steps to do against the
// length of the text (the comparison would cost more than it saves) and a
// failed allocation run on the text path. The forms are freed when replaced
// and when the library is unloaded. Built with KEP_TEXT_ONLY the engine has
// no decoded path at all (the reference the tests compare with); with
// KEP_ALWAYS_DECODE every call that can use a form does.
#include "engine/engine.h"
#include "engine/numeric.h"

#ifndef KEP_TEXT_ONLY
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#endif

namespace kep {

#ifdef KEP_TEXT_ONLY

int32_t Engine::loopDecoded() { return loop(); }
int32_t Engine::runForm(Form&) { return loop(); }

#else

// Texts longer than this are not decoded (up to 64 bytes of code per character).
inline constexpr int32_t kMaxFormText = 1 << 18;

namespace {

enum Kind : uint8_t {
    K_LINK = 0, K_END, K_SLOW, K_CALL, K_NOP,
    K_LIT, K_NEGLIT, K_FRAC, K_EXP,
    K_ADD, K_MUL, K_EQ, K_OPEN, K_CLOSE,
    K_XR, K_XS, K_NR, K_NS, K_MR, K_MS, K_INC, K_ADDTO,
    K_LX, K_LN, K_LM, K_Z, K_ZX, K_ZN, K_ZM,
    K_G, K_C, K_R,
    K_ABS, K_CHS, K_SQR, K_RECIP, K_SQRT, K_PI, K_E, K_TRUNC, K_FRAC_PART,
    // Two commands in one op: a value and the operator after it, a store
    // and the jump after it (see fuse()).
    K_LIT_ADD, K_LIT_MUL, K_LIT_EQ, K_XR_ADD, K_XR_MUL, K_XR_EQ,
    K_NR_ADD, K_NR_MUL, K_NR_EQ, K_MR_ADD, K_MR_MUL, K_MR_EQ,
    K_XS_G, K_NS_G, K_MS_G,
    // An op whose successor (the next op in the code) is known to be of
    // one kind: its handler goes on to that kind's handler directly, with
    // no dispatch (see chain()). The successor keeps its own kind.
    K_LIT_THEN_LX, K_LIT_THEN_LN, K_LIT_THEN_LM, K_LIT_THEN_Z,
    K_XR_THEN_SQR, K_XR_THEN_RECIP, K_INC_THEN_G, K_ADDTO_THEN_G, K_FRAC_PART_THEN_Z,
    // A value and an operator followed by a value and "=": the four
    // commands in one op where nothing is pending before them (see chain()).
    K_EXPR2,
    K_COUNT
};
// Kinds are dispatched as kind & kKindMask: every value of that range has its
// case, so the switch needs no range test.
inline constexpr unsigned kKindMask = 127;
static_assert(K_COUNT <= kKindMask + 1, "every kind within the mask");

struct Op {
    union {
        ext value;   // K_FRAC: the value (10 bytes)
        // K_LIT, K_NEGLIT: the value as a 64-bit integer, loaded exactly by
        // fildll (an 80-bit load is microcoded and several times slower).
        int64_t lit;
        struct {
            // L, Z: w0 the end of the skip (-1: the text path decides), w1
            // the code index of the op it goes on with (-1: not found yet);
            // G, C: w1 the code index of the label's op, C: w0 the offset
            // pushed; a command of the text path: w1 the code index of the
            // op after where it ended last (-1: not found yet); K_LINK: w1
            // the code index it goes on at.
            int32_t w0, w1;
            uint16_t unused;
            uint8_t a, b;   // per kind: memory letter, step, relation, flags (beside the value's 10 bytes)
            // Two commands in one op: where the second one ends and the op
            // after it, as (end - end of the first) | (next - next of the
            // first) << 16; a store and G: the label's end, w0 the label,
            // w1 the code index of the op after the jump.
            int32_t e;
        } s;
    };
    int32_t end;    // the position after the op (offset of its last character)
    int32_t next;   // the offset of the op after it: the first offset after `end` that is no blank, or len
    int32_t k;      // cell, label, exponent; K_LIT/K_NEGLIT: IntX
    uint8_t kind;
    uint8_t ch;     // the command character, reported as the command
    // K_EXPR2: the kind the op had as a pair, and the shape: the class of
    // each value (0 literal, 1 X, 2 N, 3 M) in bits 0-1 and 2-3, the
    // operator (0 "+", 1 "-", 2 "*", 3 "/") in bits 4-5.
    uint8_t base, shape;
};
static_assert(sizeof(Op) == 32, "one op, two per cache line");

} // namespace

struct Form {
    int32_t len = 0;             // characters: the last offset + 1
    uint8_t* text = nullptr;     // the text it was decoded from
    int32_t* under = nullptr;    // under[q]: the first "_" at or after q, -1 when none (len + 1 cells)
    int32_t* entry = nullptr;    // entry[q]: the code index of the op at offset q, -1 when none yet (len + 1 cells)
    Op* code = nullptr;          // the ops in the order they follow each other (cap of them, used filled)
    int32_t* at = nullptr;       // at[i]: the offset of code[i]
    int32_t used = 0, cap = 0;
};

namespace {

// ---------------------------------------------------------------- the cache

struct Cache {
    Form* slot[2] = {nullptr, nullptr};   // [0] the one used last
    Cache* next = nullptr;
    // Calls left on the text path after the text patched itself: a program
    // that patches in its loop would otherwise build a form at every call.
    int32_t textOnly = 0;
};

inline constexpr int32_t kTextOnlyAfterPatch = 64;

void freeForm(Form* f) {
    if (!f) return;
    delete[] f->text;
    delete[] f->under;
    delete[] f->entry;
    delete[] f->code;
    delete[] f->at;
    delete f;
}

// Every thread's cache, so that unloading the library frees them all. The
// per-thread pointer is plain data: no destructor registered per thread.
std::mutex gCachesLock;
Cache* gCaches = nullptr;
std::atomic<bool> gUnloaded{false};
thread_local Cache* tCache = nullptr;

struct Reaper {
    ~Reaper() {
        std::lock_guard<std::mutex> lock(gCachesLock);
        gUnloaded = true;
        for (Cache* c = gCaches; c;) {
            Cache* n = c->next;
            freeForm(c->slot[0]);
            freeForm(c->slot[1]);
            delete c;
            c = n;
        }
        gCaches = nullptr;
    }
} gReaper;

Cache* threadCache() {
    if (gUnloaded) return nullptr;   // at exit, past the freeing
    if (tCache) return tCache;
    Cache* c = new (std::nothrow) Cache;
    if (!c) return nullptr;
    std::lock_guard<std::mutex> lock(gCachesLock);
    c->next = gCaches;
    gCaches = c;
    tCache = c;
    return c;
}

Form* newForm(const uint8_t* t, int32_t len) {
    Form* f = new (std::nothrow) Form;
    if (!f) return nullptr;
    f->len = len;
    // Every offset gets at most one op and every trace at most one link
    // (see build()). The code is left as allocated: only the pages in use
    // are ever touched.
    f->cap = 2 * (len + 1);
    f->text = new (std::nothrow) uint8_t[size_t(len)];
    f->under = new (std::nothrow) int32_t[size_t(len) + 1];
    f->entry = new (std::nothrow) int32_t[size_t(len) + 1];
    f->code = new (std::nothrow) Op[size_t(f->cap)];
    f->at = new (std::nothrow) int32_t[size_t(f->cap)];
    if (!f->text || !f->under || !f->entry || !f->code || !f->at) {
        freeForm(f);
        return nullptr;
    }
    std::memcpy(f->text, t, size_t(len));
    f->under[len] = -1;
    for (int32_t q = len - 1; q >= 0; --q) f->under[q] = t[q] == '_' ? q : f->under[q + 1];
    std::fill(f->entry, f->entry + len + 1, -1);
    return f;
}

// The form of the text t[0..len-1], decoded before or new; null when there
// is none to be had.
Form* formFor(const uint8_t* t, int32_t len) {
    Cache* c = threadCache();
    if (!c) return nullptr;
    for (int i = 0; i < 2; ++i) {
        Form* f = c->slot[i];
        if (f && f->len == len && std::memcmp(f->text, t, size_t(len)) == 0) {
            if (i == 1) std::swap(c->slot[0], c->slot[1]);
            return f;
        }
    }
    Form* f = newForm(t, len);
    if (!f) return nullptr;
    freeForm(c->slot[1]);
    c->slot[1] = c->slot[0];
    c->slot[0] = f;
    return f;
}

void dropForm(Form* f) {
    Cache* c = threadCache();
    if (!c) return;
    c->textOnly = kTextOnlyAfterPatch;
    for (Form*& s : c->slot)
        if (s == f) {
            freeForm(s);
            s = nullptr;
        }
}

// ---------------------------------------------------------------- decoding

inline bool blank(uint8_t c) { return c == ' ' || c == '\r' || c == '\n'; }

// The op fetched after position `end`: the first offset after it that is
// no blank, or the end op.
int32_t follow(const Form& f, int64_t end) {
    int64_t q = end + 1;
    while (q < f.len && blank(f.text[q])) ++q;
    return int32_t(std::min<int64_t>(q, f.len));
}

// A direct cell or label number after q (q left on its last digit): at
// least one digit, at most nine, the value at most `limit`.
bool directNumber(const Form& f, int64_t& q, int32_t limit, int32_t& v) {
    const int64_t last = f.len - 1;
    if (q >= last || !isDigit(f.text[q + 1])) return false;
    int64_t p = q;
    int64_t n = 0;
    for (int i = 0; p < last && isDigit(f.text[p + 1]); ++i) {
        if (i == 9) return false;
        n = n * 10 + (f.text[++p] - '0');
    }
    if (n > limit) return false;
    q = p;
    v = int32_t(n);
    return true;
}

int32_t memLimit(uint8_t mem) { return mem == 'X' ? kMaxX : (mem == 'N' ? kMaxN : kMaxM); }

// Where a skip after a false test ends ("_" or "1".."9" at offset `off`);
// false for the cases the text path reports.
bool skipTarget(const Form& f, int64_t off, int32_t& w0) {
    const int64_t last = f.len - 1;
    const uint8_t how = off <= last ? f.text[off] : 0;
    int64_t to;
    if (how == '_') {
        if (off + 1 > last) return false;
        to = f.under[off + 1];
        if (to < 0) return false;
    } else if (how >= '1' && how <= '9') {
        to = std::min<int64_t>(off + 10 * (how - '0'), last);
    } else {
        return false;
    }
    w0 = int32_t(to);
    return true;
}

void decodeOne(const Form& f, const int32_t* LblPos, int32_t p, Op& op);

// The op and the one after it as one, where they are a value and an
// operator or a store and a jump: the handler need not find the second op
// nor dispatch to it. The second op stays as it is, for other ways in and
// for the step quota falling between the two.
void fuseNext(const Form& f, const int32_t* LblPos, Op& op) {
    static const Kind value[4][3] = {{K_LIT_ADD, K_LIT_MUL, K_LIT_EQ}, {K_XR_ADD, K_XR_MUL, K_XR_EQ},
                                     {K_NR_ADD, K_NR_MUL, K_NR_EQ}, {K_MR_ADD, K_MR_MUL, K_MR_EQ}};
    int first;
    switch (op.kind) {
    case K_LIT: first = 0; break;
    case K_XR: first = 1; break;
    case K_NR: first = 2; break;
    case K_MR: first = 3; break;
    case K_XS: first = 4; break;
    case K_NS: first = 5; break;
    case K_MS: first = 6; break;
    default: return;
    }
    const int32_t bIndex = op.next;
    if (bIndex >= f.len) return;
    const uint8_t bc = f.text[bIndex];
    if (bc != '+' && bc != '-' && bc != '*' && bc != '/' && bc != '=' && bc != 'G') return;
    Op b;
    decodeOne(f, LblPos, bIndex, b);
    if (first < 4) {
        const int cls = b.kind == K_ADD ? 0 : (b.kind == K_MUL ? 1 : (b.kind == K_EQ ? 2 : -1));
        if (cls < 0) return;
        const int32_t d1 = b.end - op.end, d2 = b.next - op.next;
        if (d1 < 1 || d1 > 0xFFFF || d2 < 1 || d2 > 0x7FFF) return;
        op.s.b = b.ch;
        op.s.e = d1 | (d2 << 16);
        op.kind = value[first][cls];
        return;
    }
    if (b.kind != K_G) return;
    op.s.w0 = b.k;
    op.s.e = b.end;
    op.kind = first == 4 ? K_XS_G : (first == 5 ? K_NS_G : K_MS_G);
}

void decodeOne(const Form& f, const int32_t* LblPos, int32_t p, Op& op) {
    const uint8_t* const t = f.text;
    const int64_t last = f.len - 1;
    auto at = [&](int64_t q) -> uint8_t { return q <= last ? t[q] : 0; };
    const uint8_t c = t[p];
    op = Op{};
    op.ch = c;
    op.kind = K_SLOW;
    op.end = p;
    auto done = [&](Kind kind, int64_t end) {
        op.kind = kind;
        op.end = int32_t(end);
        op.next = follow(f, end);
    };
    // A literal's digits after q, up to 19 of them; false when more follow.
    auto literal = [&](int64_t& q, uint64_t& n) {
        n = 0;
        for (int i = 0; i < 19 && q < last && isDigit(t[q + 1]); ++i) n = n * 10 + (t[++q] - '0');
        return !(q < last && isDigit(t[q + 1]));
    };
    switch (c) {
    case '0' ... '9': {
        int64_t q = p - 1;
        uint64_t n;
        if (!literal(q, n) || n > uint64_t(INT64_MAX)) return;
        op.lit = int64_t(n);
        op.s.a = n <= 2147483647u;
        op.k = int32_t(n);
        done(K_LIT, q);
        return;
    }
    case '-': {
        if (!(p < last && isDigit(t[p + 1]))) {
            done(K_ADD, p);
            return;
        }
        int64_t q = p;
        uint64_t n;
        if (!literal(q, n) || n > uint64_t(INT64_MAX) + 1) return;
        op.lit = int64_t(0 - n);
        op.s.a = n <= 2147483648u;
        op.k = int32_t(0 - n);
        done(K_NEGLIT, q);
        return;
    }
    case '+': done(K_ADD, p); return;
    case '*': case '/': done(K_MUL, p); return;
    case '=': done(K_EQ, p); return;
    case '(': case '[': done(K_OPEN, p); return;
    case ')': case ']': done(K_CLOSE, p); return;
    case '.': {
        if (!isDigit(at(p + 1))) {
            op.s.a = 0;
            done(K_FRAC, p);
            return;
        }
        ext v = 0;
        int64_t k = 0, q = p;
        while (q < last && isDigit(t[q + 1])) {
            v = v * 10 + (t[++q] - '0');
            k = std::min<int64_t>(k + 1, kSaturate);
        }
        if (k > 4932) return;
        op.value = scale10(v, -int(k));
        op.s.a = 1;
        done(K_FRAC, q);
        return;
    }
    case 'E': {
        const uint8_t n = at(p + 1);
        if (n != '+' && n != '-' && !isDigit(n)) return;   // the end of the program
        int64_t q = isDigit(n) ? p : p + 1;
        if (!isDigit(at(q + 1))) return;
        int64_t e = 0;
        while (q < last && isDigit(t[q + 1])) {
            e = e * 10 + (t[++q] - '0');
            if (e > 4932) return;
        }
        op.k = n == '-' ? -int32_t(e) : int32_t(e);
        done(K_EXP, q);
        return;
    }
    case 'X': case 'x': case 'N': case 'n': case 'M': case 'm': {
        const bool recall = c == 'X' || c == 'N' || c == 'M';
        const uint8_t mem = recall ? c : uint8_t(c - 'a' + 'A');
        uint8_t mod = at(p + 1);
        if (mod != 'I' && mod != 'D' && mod != 'i' && mod != 'd' && mod != 'C') mod = 0;
        int64_t q = mod ? p + 1 : p;
        int32_t k;
        if (mod == 'C' || !directNumber(f, q, memLimit(mem), k)) {
            op.kind = K_CALL;   // exchanges and indirect forms
            op.end = -2;
            return;
        }
        op.k = k;
        op.s.a = mem;
        if (recall && mod) {
            op.s.b = mod == 'D';
            done(K_INC, q);
            return;
        }
        if (!recall && (mod == 'i' || mod == 'd')) {
            op.s.b = mod == 'i';
            done(K_ADDTO, q);
            return;
        }
        static const Kind plain[2][3] = {{K_XS, K_NS, K_MS}, {K_XR, K_NR, K_MR}};
        done(plain[recall][mem == 'X' ? 0 : (mem == 'N' ? 1 : 2)], q);
        return;
    }
    case ':': {
        if (at(p + 1) == 'L') {
            if (!isDigit(at(p + 2))) return;
            int64_t q = p + 1;
            while (q < last && isDigit(t[q + 1])) ++q;
            done(K_NOP, q);
            return;
        }
        done(K_NOP, p < last ? p + 1 : p);
        return;
    }
    case '_': done(K_NOP, p); return;
    case ';': {
        for (int64_t q = p + 1; q <= last; ++q)
            if (t[q] == '\r') {
                done(K_NOP, at(q + 1) == '\n' ? q + 1 : q);
                return;
            }
        done(K_NOP, last);
        return;
    }
    case 'L': {
        const uint8_t mem = at(p + 1);
        if (mem != 'X' && mem != 'N' && mem != 'M') return;
        int64_t q = p + 1;
        int32_t k;
        if (!directNumber(f, q, memLimit(mem), k)) return;
        op.k = k;
        const uint8_t s = at(q + 1);
        op.s.b = (s == 'I' || s == 'D' || s == '*') ? s : 0;
        if (!skipTarget(f, q + 2, op.s.w0)) op.s.w0 = -1;
        op.s.w1 = -1;
        done(mem == 'X' ? K_LX : (mem == 'N' ? K_LN : K_LM), std::min<int64_t>(q + 2, last));
        return;
    }
    case 'Z': case 'z': {
        int64_t q = p;
        Kind kind = K_Z;
        if (c == 'z') {
            const uint8_t mem = at(p + 1);
            if (mem != 'X' && mem != 'N' && mem != 'M') return;
            ++q;
            int32_t k;
            if (!directNumber(f, q, memLimit(mem), k)) return;
            op.k = k;
            kind = mem == 'X' ? K_ZX : (mem == 'N' ? K_ZN : K_ZM);
        }
        const uint8_t rel = at(q + 1);
        if (rel != '=' && rel != '<' && rel != '>') return;
        ++q;
        op.s.a = rel;
        if (at(q + 1) == '=') {   // "<=", ">=" add equality; "==" is "="
            op.s.b = rel != '=';
            ++q;
        }
        if (!skipTarget(f, q + 1, op.s.w0)) op.s.w0 = -1;
        op.s.w1 = -1;
        done(kind, std::min<int64_t>(q + 1, last));
        return;
    }
    case 'G': case 'C': {
        int64_t q = p;
        int32_t n;
        if (!directNumber(f, q, kMaxLabel, n)) return;
        const int32_t to = LblPos[n];
        if (to <= 0 || to > last) return;
        op.k = n;
        op.s.w0 = int32_t(q);
        done(c == 'G' ? K_G : K_C, to);
        return;
    }
    case 'R': op.kind = K_R; return;
    case '|': done(K_ABS, p); return;
    case '~': done(K_CHS, p); return;
    case 'D': done(K_SQR, p); return;
    case 'd': done(K_RECIP, p); return;
    case 'r': done(K_SQRT, p); return;
    case 'p': done(K_PI, p); return;
    case 'e': done(K_E, p); return;
    case 'I': done(K_TRUNC, p); return;
    case 'F': {
        const uint8_t o = at(p + 1);
        if (o == 'f' || o == 'q') {   // rounded: the text path's routine
            op.kind = K_CALL;
            op.end = -2;
            return;
        }
        done(K_FRAC_PART, p);
        return;
    }
    case 's': case 'c': case 't': case 'a': case 'l': case '!':
    case 'B': case 'A': case '^': case 'Q': case 'q': case '>': case 'h': case 'b':
        op.kind = K_CALL;
        op.end = -2;
        return;
    default:
        return;   // K_SLOW
    }
}

// The op `a` whose successor in the code is `b`, made to go on to b's
// handler directly where the pair is a common one (a literal before a loop
// or a test, a recall before a square or reciprocal, a count before a jump,
// a fraction before a test). Only ops that are never the second of such a
// pair change kind, so the handler gone on to always finds b's own kind.
void chain(Op& a, const Op& b, bool afterOperator) {
    switch (a.kind) {
    case K_LIT:
        if (b.kind == K_LX) a.kind = K_LIT_THEN_LX;
        else if (b.kind == K_LN) a.kind = K_LIT_THEN_LN;
        else if (b.kind == K_LM) a.kind = K_LIT_THEN_LM;
        else if (b.kind == K_Z || b.kind == K_ZX || b.kind == K_ZN || b.kind == K_ZM) a.kind = K_LIT_THEN_Z;
        break;
    case K_XR:
        if (b.kind == K_SQR) a.kind = K_XR_THEN_SQR;
        else if (b.kind == K_RECIP) a.kind = K_XR_THEN_RECIP;
        break;
    case K_INC:
        if (b.kind == K_G) a.kind = K_INC_THEN_G;
        break;
    case K_ADDTO:
        if (b.kind == K_G) a.kind = K_ADDTO_THEN_G;
        break;
    case K_FRAC_PART:
        if (b.kind == K_Z || b.kind == K_ZX || b.kind == K_ZN || b.kind == K_ZM) a.kind = K_FRAC_PART_THEN_Z;
        break;
    case K_LIT_ADD: case K_LIT_MUL: case K_XR_ADD: case K_XR_MUL:
    case K_NR_ADD: case K_NR_MUL: case K_MR_ADD: case K_MR_MUL: {
        // Not where an operator before it is pending as a rule: the
        // expression op would only find it so and fall back.
        if (afterOperator) break;
        unsigned second;
        switch (b.kind) {
        case K_LIT_EQ: second = 0; break;
        case K_XR_EQ: second = 1; break;
        case K_NR_EQ: second = 2; break;
        case K_MR_EQ: second = 3; break;
        default: return;
        }
        const unsigned first = a.kind == K_LIT_ADD || a.kind == K_LIT_MUL ? 0
                               : a.kind == K_XR_ADD || a.kind == K_XR_MUL ? 1
                               : a.kind == K_NR_ADD || a.kind == K_NR_MUL ? 2 : 3;
        const unsigned oper = a.s.b == '+' ? 0 : (a.s.b == '-' ? 1 : (a.s.b == '*' ? 2 : 3));
        if (oper == 3 && second == 0 && b.lit == 0) break;   // a division by zero: the text path's
        a.base = a.kind;
        a.shape = uint8_t(first | second << 2 | oper << 4);
        a.kind = K_EXPR2;
        break;
    }
    default:
        break;
    }
}

// Whether o's last command is an operator, pending after it as a rule.
bool endsWithOperator(const Op& o) {
    switch (o.kind) {
    case K_ADD: case K_MUL: case K_LIT_ADD: case K_LIT_MUL: case K_XR_ADD: case K_XR_MUL:
    case K_NR_ADD: case K_NR_MUL: case K_MR_ADD: case K_MR_MUL:
        return true;
    default:
        return false;
    }
}

// The code index of the op at offset p0 (past blanks), decoded now when it
// has none yet: from there the ops are laid out one after the other as they
// follow each other, along jumps and calls to labels not decoded yet, until
// an op whose successor is known only at run time or one that has its code
// already, which a link op reaches. So an op's successor is the next op in
// memory: the step loop finds it without waiting for a load. Each offset
// gets one op at most and each trace one link at most, within cap. -1 when
// there is no room (not expected).
int32_t build(Form& f, const int32_t* LblPos, int32_t p0) {
    int32_t p = p0;
    while (p < f.len && blank(f.text[p])) ++p;
    if (f.entry[p] >= 0) return f.entry[p0] = f.entry[p];
    const int32_t start = f.used;
    Op* before = nullptr;   // the op this one follows in the code, when it falls through to it
    bool beforeAfterOperator = false;   // before follows an op that ends with an operator
    for (;;) {
        if (f.used + 2 > f.cap) return -1;
        const int32_t i = f.used++;
        Op& op = f.code[i];
        f.entry[p] = i;
        f.at[i] = p;
        if (p >= f.len) {
            op = Op{};
            op.kind = K_END;
            op.ch = 0;
            op.end = f.len - 1;
            break;
        }
        decodeOne(f, LblPos, p, op);
        fuseNext(f, LblPos, op);
        const bool afterOperator = before && endsWithOperator(*before);
        if (before) chain(*before, op, beforeAfterOperator);
        before = nullptr;
        int32_t succ;
        bool jump = false;
        switch (op.kind) {
        case K_END: case K_SLOW: case K_R: succ = -1; break;
        case K_CALL: op.s.w1 = -1; succ = -1; break;
        case K_G: case K_C: jump = true; succ = op.next; break;
        case K_XS_G: case K_NS_G: case K_MS_G: jump = true; succ = follow(f, op.s.e); break;
        case K_LIT_ADD ... K_MR_EQ: succ = op.next + (op.s.e >> 16); break;
        default: succ = op.next; break;
        }
        if (succ < 0) break;
        const int32_t known = f.entry[succ];
        if (jump) {
            op.s.w1 = known >= 0 ? known : f.used;
        } else if (known >= 0) {
            Op& link = f.code[f.used];
            link = Op{};
            link.kind = K_LINK;
            link.s.w1 = known;
            f.at[f.used++] = succ;
        }
        if (known >= 0) break;
        if (!jump) {
            before = &op;
            beforeAfterOperator = afterOperator;
        }
        p = succ;
    }
    if (p0 != f.at[start]) f.entry[p0] = start;
    return start;
}

// True when v certainly needs no correction at the start of a step: as a
// 64-bit float it is normal (values beyond that range go to the exact
// test). Its exponent read, not fxam, whose reading of the x87 status word
// waits for the instructions before it, nor comparisons with 80-bit
// constants, whose loads are slow.
inline bool plainValue(ext v) { return ((doubleBits(v) >> 52) & 0x7FF) - 1 < 0x7FE; }
// A 64-bit float straight onto the x87 stack (the compiler would take it
// through an SSE register and memory where its bits are also read).
inline ext doubleLoad(const double* d) {
    ext v;
    asm("fldl %1" : "=t"(v) : "m"(*d));
    return v;
}
// The same test on the bits of a 64-bit float or of an extended value in a
// slot, with no x87 instruction: no NaN, no infinity, no zero (which would
// become +0), no unnormal. A denormal 64-bit float is normal as an
// extended value.
inline bool plainDouble(const double* d) {
    uint64_t b;
    std::memcpy(&b, d, 8);
    return ((b >> 52) & 0x7FF) != 0x7FF && (b << 1) != 0;
}
inline bool plainSlot(const int32_t* base, int64_t slot) {
    const auto [m, se] = slotBits(base, slot);
    const uint16_t e = se & 0x7FFF;
    return e != 0 && e != 0x7FFF && (m >> 63);
}
// tiny(v), with the exact test (an 80-bit constant) only where the 64-bit
// float of v is not normal.
inline bool tinyX(ext v) { return !plainValue(v) && tiny(v); }
int32_t validMul(int32_t c) { return (c == '*' || c == '/') ? c : 0; }
int32_t validAdd(int32_t c) { return (c == '+' || c == '-') ? c : 0; }

} // namespace

int32_t Engine::loopDecoded() {
    if (a_.EngCtl[cell::Halt] != 0 || last_ < 0 || last_ >= kMaxFormText) return loop();
#ifndef KEP_ALWAYS_DECODE
    // Finding the form compares the whole text (some 30 bytes a nanosecond)
    // to save a few nanoseconds a step: a call with few steps to do is
    // cheaper on the text path.
    if ((int64_t(quota_) - steps_) * 64 < last_) return loop();
    if (Cache* c = threadCache(); c && c->textOnly > 0) {
        --c->textOnly;
        return loop();
    }
#endif
    Form* f = formFor(t_, int32_t(last_ + 1));
    if (!f) return loop();
    return runForm(*f);
}

// The step loop over the ops, with the text path's bookkeeping: the same
// test of X at the start of a step, the same budget, the same returns. Like
// the text loop it keeps the run state in locals and gives every handler its
// own dispatch (this file is compiled as engine.cpp is, see CMakeLists.txt).
int32_t Engine::runForm(Form& f) {
    Op* const code = f.code;
    const int64_t last = last_;
    const int32_t quota = quota_;
    int32_t* const M = a_.MMmry;
    double* const N = a_.NMmry;
    int32_t* const XM = a_.XMmryExt;
    int32_t* const R = a_.IntReg;

    int64_t pos = pos_;
    int64_t budget = int64_t(quota) - steps_;
    ext X = X_, Y = Y_, S = S_;
    int32_t mulOp = mulOp_, addOp = addOp_, sign = sign_, depth = depth_;
    uint8_t c = cmd_;
    Op* op;
    int64_t at;   // the offset the text path is to run at (slowAt)

    auto sync = [&] {
        pos_ = pos;
        steps_ = int32_t(quota - budget);
        X_ = X;
        Y_ = Y;
        S_ = S;
        mulOp_ = mulOp;
        addOp_ = addOp;
        sign_ = sign;
        depth_ = depth;
        cmd_ = c;
    };
    auto reload = [&] {
        pos = pos_;
        budget = int64_t(quota) - steps_;
        X = X_;
        Y = Y_;
        S = S_;
        mulOp = mulOp_;
        addOp = addOp_;
        sign = sign_;
        depth = depth_;
    };
    // The X cells used last, held on the x87 stack: an 80-bit load costs
    // several times an addition, and loops use the same few cells over and
    // over. Every write of a cell on this path goes through xStore; the
    // text path may write any, so they are forgotten around each of its
    // steps. The values are the cells' bits (the store and load of an
    // extended value are exact).
    int64_t ck0 = -1, ck1 = -1;
    ext cv0 = 0, cv1 = 0;
    auto xLoad = [&](int64_t k) -> ext {
        if (k == ck0) return cv0;
        if (k == ck1) return cv1;
        const ext v = slotLoadQuick(XM, k);
        ck1 = ck0;
        cv1 = cv0;
        ck0 = k;
        cv0 = v;
        return v;
    };
    auto xStore = [&](int64_t k, ext v) {
        slotStore(XM, k, v);
        if (k == ck1) {
            cv1 = v;
            return;
        }
        if (k != ck0) {
            ck1 = ck0;
            cv1 = cv0;
            ck0 = k;
        }
        cv0 = v;
    };
    auto xForget = [&] { ck0 = ck1 = -1; };

    // The code index of the op at offset q, decoded now if need be; -1 when
    // there is none to be had (the run goes on on the text path).
    auto codeAt = [&](int64_t q) -> int32_t {
        if (q < 0 || q > f.len) return -1;
        const int32_t i = f.entry[q];
        return i >= 0 ? i : build(f, a_.LblPos, int32_t(q));
    };

    {
        const int32_t i = codeAt(pos + 1);
        if (i < 0) return loop();
        op = code + i;
    }

#define KD_JUMP(kindValue)                               \
    switch ((kindValue) & kKindMask) {                   \
    case K_LINK: goto h_link;                            \
    case K_END: goto h_end;                              \
    case K_SLOW: goto slow;                              \
    case K_CALL: goto h_call;                            \
    case K_NOP: goto h_nop;                              \
    case K_LIT: goto h_lit;                              \
    case K_NEGLIT: goto h_neglit;                        \
    case K_FRAC: goto h_frac;                            \
    case K_EXP: goto h_exp;                              \
    case K_ADD: goto h_add;                              \
    case K_MUL: goto h_mul;                              \
    case K_EQ: goto h_eq;                                \
    case K_OPEN: goto h_open;                            \
    case K_CLOSE: goto h_close;                          \
    case K_XR: goto h_xr;                                \
    case K_XS: goto h_xs;                                \
    case K_NR: goto h_nr;                                \
    case K_NS: goto h_ns;                                \
    case K_MR: goto h_mr;                                \
    case K_MS: goto h_ms;                                \
    case K_INC: goto h_inc;                              \
    case K_ADDTO: goto h_addto;                          \
    case K_LX: goto h_lx;                                \
    case K_LN: goto h_ln;                                \
    case K_LM: goto h_lm;                                \
    case K_Z: case K_ZX: case K_ZN: case K_ZM: goto h_z; \
    case K_G: goto h_g;                                  \
    case K_C: goto h_c;                                  \
    case K_R: goto h_r;                                  \
    case K_ABS: goto h_abs;                              \
    case K_CHS: goto h_chs;                              \
    case K_SQR: goto h_sqr;                              \
    case K_RECIP: goto h_recip;                          \
    case K_SQRT: goto h_sqrt;                            \
    case K_PI: goto h_pi;                                \
    case K_E: goto h_e;                                  \
    case K_TRUNC: goto h_trunc;                          \
    case K_FRAC_PART: goto h_frac_part;                  \
    case K_LIT_ADD: goto h_lit_add;                      \
    case K_LIT_MUL: goto h_lit_mul;                      \
    case K_LIT_EQ: goto h_lit_eq;                        \
    case K_XR_ADD: goto h_xr_add;                        \
    case K_XR_MUL: goto h_xr_mul;                        \
    case K_XR_EQ: goto h_xr_eq;                          \
    case K_NR_ADD: goto h_nr_add;                        \
    case K_NR_MUL: goto h_nr_mul;                        \
    case K_NR_EQ: goto h_nr_eq;                          \
    case K_MR_ADD: goto h_mr_add;                        \
    case K_MR_MUL: goto h_mr_mul;                        \
    case K_MR_EQ: goto h_mr_eq;                          \
    case K_XS_G: goto h_xs_g;                            \
    case K_NS_G: goto h_ns_g;                            \
    case K_MS_G: goto h_ms_g;                            \
    case K_LIT_THEN_LX: goto h_lit_then_lx;              \
    case K_LIT_THEN_LN: goto h_lit_then_ln;              \
    case K_LIT_THEN_LM: goto h_lit_then_lm;              \
    case K_LIT_THEN_Z: goto h_lit_then_z;                \
    case K_XR_THEN_SQR: goto h_xr_then_sqr;              \
    case K_XR_THEN_RECIP: goto h_xr_then_recip;          \
    case K_INC_THEN_G: goto h_inc_then_g;                \
    case K_ADDTO_THEN_G: goto h_addto_then_g;            \
    case K_FRAC_PART_THEN_Z: goto h_frac_part_then_z;    \
    case K_EXPR2: goto h_expr2;                          \
    case K_COUNT ... kKindMask: goto slow;               \
    default: __builtin_unreachable();                    \
    }
    // The next step: the budget, then the op.
#define KD_STEP()                         \
    do {                                  \
        if (budget <= 0) [[unlikely]]     \
            goto outOfQuota;              \
        --budget;                         \
        KD_JUMP(op->kind);                \
    } while (0)
    // On to the op `next` (an expression of op), if X passes the test of the
    // start of a step.
#define KD_TO(next, test)                     \
    do {                                      \
        op = (next);                          \
        if (!(test)) [[unlikely]]             \
            goto top;                         \
        KD_STEP();                            \
    } while (0)
    // On to the op at code index `index`, found first when it is -1 (and
    // kept in `keep`).
#define KD_TO_INDEX(index, keep, offset, test)              \
    do {                                                    \
        int32_t i_ = (index);                               \
        if (i_ < 0) [[unlikely]] {                          \
            i_ = codeAt(offset);                            \
            if (i_ < 0) goto textPath;                      \
            keep = i_;                                      \
        }                                                   \
        KD_TO(code + i_, test);                             \
    } while (0)
    // On to the op at text offset q.
#define KD_TO_OFFSET(q, test)                               \
    do {                                                    \
        const int32_t i_ = codeAt(q);                       \
        if (i_ < 0) goto textPath;                          \
        KD_TO(code + i_, test);                             \
    } while (0)
#define KD_NEXT_CHECKED()                     \
    do {                                      \
        pos = op->end;                        \
        KD_TO(op + 1, true);                  \
    } while (0)
#define KD_NEXT()                             \
    do {                                      \
        pos = op->end;                        \
        KD_TO(op + 1, plainValue(X));         \
    } while (0)
    // The next step after a value whose test is `ok`.
#define KD_NEXT_IF(ok)                        \
    do {                                      \
        pos = op->end;                        \
        KD_TO(op + 1, ok);                    \
    } while (0)
    // On to the next op, whose handler is known, if X passes the test.
#define KD_THEN(handler, test)                \
    do {                                      \
        pos = op->end;                        \
        ++op;                                 \
        if (!(test)) [[unlikely]]             \
            goto top;                         \
        if (budget <= 0) [[unlikely]]         \
            goto outOfQuota;                  \
        --budget;                             \
        goto handler;                         \
    } while (0)
    // The skip of a false test.
#define KD_SKIP()                                               \
    do {                                                        \
        pos = op->s.w0;                                         \
        KD_TO_INDEX(op->s.w1, op->s.w1, follow(f, pos), true);  \
    } while (0)

top:
    if (!plainValue(X)) [[unlikely]] {
        if (!settleX(X)) {
            sync();
            return leave(failX());
        }
    }
    KD_STEP();

outOfQuota:
    a_.TmpReg[cell::TSteps] += quota - budget;
    budget = quota;
    sync();
    return leave(10);

h_end:
    ++budget;
    pos = last;
    sync();
    return leave(99);

    // Where the form has no room (not expected): on on the text path, at a
    // step's start.
textPath:
    sync();
    return loop();

    // The end of a trace, where the code goes on elsewhere: no step.
h_link:
    op = code + op->s.w1;
    KD_JUMP(op->kind);

h_nop:
    c = op->ch;
    KD_NEXT_CHECKED();

    // A value into X (the one before into Y), and whether it passes the
    // test of X at the start of the next step.
#define KD_VALUE_LIT()                                             \
    c = op->ch;                                                    \
    Y = X;                                                         \
    sign = 0;                                                      \
    X = intLoad(&op->lit);                                         \
    if (op->s.a) R[cell::IntX] = op->k;                            \
    const bool ok = true
#define KD_VALUE_XR()                                              \
    c = op->ch;                                                    \
    Y = X;                                                         \
    X = xLoad(op->k);                                              \
    const bool ok = plainSlot(XM, op->k)
#define KD_VALUE_NR()                                              \
    c = op->ch;                                                    \
    Y = X;                                                         \
    X = doubleLoad(N + op->k);                                     \
    const bool ok = plainDouble(N + op->k)
#define KD_VALUE_MR()                                              \
    c = op->ch;                                                    \
    Y = X;                                                         \
    X = R[cell::IntX] = M[op->k];                                  \
    const bool ok = true
h_lit: {
    KD_VALUE_LIT();
    KD_NEXT_IF(ok);
}
h_lit_then_lx: {
    KD_VALUE_LIT();
    KD_THEN(h_lx, ok);
}
h_lit_then_ln: {
    KD_VALUE_LIT();
    KD_THEN(h_ln, ok);
}
h_lit_then_lm: {
    KD_VALUE_LIT();
    KD_THEN(h_lm, ok);
}
h_lit_then_z: {
    KD_VALUE_LIT();
    KD_THEN(h_z, ok);
}
h_neglit:
    c = op->ch;
    Y = X;
    sign = 1;
    X = intLoad(&op->lit);
    if (op->s.a) R[cell::IntX] = op->k;
    KD_NEXT_CHECKED();
h_frac:
    c = op->ch;
    ++budget;   // no step of its own
    if (op->s.a) X += sign ? -op->value : op->value;
    KD_NEXT();
h_exp:
    c = op->ch;
    ++budget;   // no step of its own
    X = scale10(X, op->k);
    if (X >= -2147483648.0L && X <= 2147483647.0L) R[cell::IntX] = int32_t(toInt64(X));
    KD_NEXT();

    // The operator c with what is pending; a division by a zero or tiny X
    // is left to the text path (onTiny).
#define KD_PENDING_MUL(onTiny)                                     \
    do {                                                           \
        if (mulOp == '/' && tinyX(X)) onTiny;                      \
        if (mulOp == '*') X = Y * X;                               \
        else if (mulOp == '/') X = Y / X;                          \
    } while (0)
#define KD_PENDING_ADD()                                           \
    do {                                                           \
        if (addOp == '+') X = S + X;                               \
        else if (addOp == '-') X = S - X;                          \
    } while (0)
#define KD_OP_ADD(onTiny)                                          \
    do {                                                           \
        KD_PENDING_MUL(onTiny);                                    \
        mulOp = 0;                                                 \
        KD_PENDING_ADD();                                          \
        addOp = c;                                                 \
        S = X;                                                     \
    } while (0)
#define KD_OP_MUL(onTiny)                                          \
    do {                                                           \
        KD_PENDING_MUL(onTiny);                                    \
        mulOp = c;                                                 \
    } while (0)
#define KD_OP_EQ(onTiny)                                           \
    do {                                                           \
        KD_PENDING_MUL(onTiny);                                    \
        mulOp = 0;                                                 \
        KD_PENDING_ADD();                                          \
        addOp = 0;                                                 \
        if (X >= -2147483648.0L && X <= 2147483647.0L) R[cell::IntX] = int32_t(toInt64(X)); \
    } while (0)
h_add:
    c = op->ch;
    KD_OP_ADD(goto slow);
    KD_NEXT();
h_mul:
    c = op->ch;
    KD_OP_MUL(goto slow);
    KD_NEXT();
h_eq:
    c = op->ch;
    KD_OP_EQ(goto slow);
    KD_NEXT();
h_open:
    c = op->ch;
    if (depth >= kMaxBrackets) goto slow;
    ++depth;
    R[cell::BracketOps + depth] = mulOp | (addOp << 8);
    slotStore(a_.ExtWk, cell::SlotBracketX + depth, X);
    slotStore(a_.ExtWk, cell::SlotBracketS + depth, S);
    mulOp = addOp = 0;
    KD_NEXT_CHECKED();
h_close: {
    c = op->ch;
    if (depth <= 0) goto slow;
    KD_PENDING_MUL(goto slow);
    KD_PENDING_ADD();
    const int32_t ops2 = R[cell::BracketOps + depth];
    mulOp = validMul(ops2 & 0xFF);
    addOp = validAdd((ops2 >> 8) & 0xFF);
    Y = slotLoad(a_.ExtWk, cell::SlotBracketX + depth);
    S = slotLoad(a_.ExtWk, cell::SlotBracketS + depth);
    --depth;
    KD_NEXT();
}

h_xr: {
    KD_VALUE_XR();
    KD_NEXT_IF(ok);
}
h_xr_then_sqr: {
    KD_VALUE_XR();
    KD_THEN(h_sqr, ok);
}
h_xr_then_recip: {
    KD_VALUE_XR();
    KD_THEN(h_recip, ok);
}
h_xs:
    c = op->ch;
    xStore(op->k, X);
    KD_NEXT_CHECKED();
h_nr: {
    KD_VALUE_NR();
    KD_NEXT_IF(ok);
}
h_ns:
    c = op->ch;
    N[op->k] = double(X);
    KD_NEXT_CHECKED();
h_mr: {
    KD_VALUE_MR();
    KD_NEXT_IF(ok);
}
h_ms:
    c = op->ch;
    M[op->k] = R[cell::IntX];
    KD_NEXT_CHECKED();
#define KD_BODY_INC()                                                   \
    do {                                                                \
        c = op->ch;                                                     \
        const int step = op->s.b ? -1 : 1;                              \
        const int32_t k = op->k;                                        \
        if (op->s.a == 'N') N[k] = nearDouble(ext(N[k]) + step);        \
        else if (op->s.a == 'X') xStore(k, xLoad(k) + step);            \
        else M[k] = int32_t(uint32_t(M[k]) + uint32_t(step));           \
    } while (0)
#define KD_BODY_ADDTO()                                                 \
    do {                                                                \
        c = op->ch;                                                     \
        const int32_t k = op->k;                                        \
        const bool add = op->s.b;                                       \
        if (op->s.a == 'N') {                                           \
            const ext v = ext(N[k]);                                    \
            N[k] = nearDouble(add ? v + X : v - X);                     \
        } else if (op->s.a == 'X') {                                    \
            const ext v = xLoad(k);                                     \
            xStore(k, add ? v + X : v - X);                             \
        } else {                                                        \
            const uint32_t m = uint32_t(M[k]), ix = uint32_t(R[cell::IntX]); \
            M[k] = int32_t(add ? m + ix : m - ix);                      \
        }                                                               \
    } while (0)
h_inc:
    KD_BODY_INC();
    KD_NEXT_CHECKED();
h_inc_then_g:
    KD_BODY_INC();
    KD_THEN(h_g, true);
h_addto:
    KD_BODY_ADDTO();
    KD_NEXT_CHECKED();
h_addto_then_g:
    KD_BODY_ADDTO();
    KD_THEN(h_g, true);

h_lx: {
    c = op->ch;
    const int32_t k = op->k;
    const ext v = xLoad(k);
    if (roundsToZero(X - v)) {
        if (op->s.w0 < 0) goto slow;
        KD_SKIP();
    }
    const uint8_t s = op->s.b;
    if (!s) goto slow;
    const ext step = s == 'I' ? 1 : (s == 'D' ? -1 : xLoad(0));
    xStore(k, v + step);
    KD_NEXT_CHECKED();
}
h_ln: {
    c = op->ch;
    const int32_t k = op->k;
    if (roundsToZero(ext(double(X)) - N[k])) {
        if (op->s.w0 < 0) goto slow;
        KD_SKIP();
    }
    const uint8_t s = op->s.b;
    if (!s) goto slow;
    const ext step = s == 'I' ? 1 : (s == 'D' ? -1 : ext(N[0]));
    N[k] = double(N[k] + step);
    KD_NEXT_CHECKED();
}
h_lm: {
    c = op->ch;
    const int32_t k = op->k;
    if (roundsToZero(X - M[k])) {
        if (op->s.w0 < 0) goto slow;
        KD_SKIP();
    }
    const uint8_t s = op->s.b;
    if (!s) goto slow;
    const int32_t step = s == 'I' ? 1 : (s == 'D' ? -1 : M[0]);
    M[k] = int32_t(uint32_t(M[k]) + uint32_t(step));
    KD_NEXT_CHECKED();
}
h_z: {
    c = op->ch;
    const int32_t k = op->k;
    ext diff;
    switch (op->kind) {
    case K_ZX: diff = xLoad(k) - X; break;
    case K_ZN: diff = N[k] - ext(double(X)); break;
    case K_ZM: diff = M[k] - X; break;
    default: diff = -X; break;
    }
    const double d = nearDouble(diff);
    bool holds;
    if (op->s.a == '=') holds = d == 0;
    else if (op->s.a == '<') holds = d < 0 || (op->s.b && d == 0);
    else holds = d > 0 || (op->s.b && d == 0);
    if (holds) KD_NEXT_CHECKED();
    if (op->s.w0 < 0) goto slow;
    KD_SKIP();
}
h_g:
    c = op->ch;
    if (a_.LblPos[op->k] != op->end) goto slow;
    pos = op->end;
    KD_TO(code + op->s.w1, true);
h_c: {
    c = op->ch;
    if (a_.LblPos[op->k] != op->end) goto slow;
    const int32_t d = std::max(a_.CallStk[0] / 4, 0);
    if (d >= kMaxCalls) goto slow;
    a_.CallStk[d + 1] = op->s.w0;
    a_.CallStk[0] = (d + 1) * 4;
    pos = op->end;
    KD_TO(code + op->s.w1, true);
}
h_r: {
    c = op->ch;
    const int32_t d = std::clamp(a_.CallStk[0] / 4, 0, kMaxCalls);
    if (d < 1) goto slow;
    const int32_t back = a_.CallStk[d];
    if (back < 1 || back > last) goto slow;
    a_.CallStk[0] = (d - 1) * 4;
    pos = back;
    KD_TO_OFFSET(back + 1, true);
}

h_abs:
    c = op->ch;
    X = std::fabs(X);
    KD_NEXT();
h_chs:
    c = op->ch;
    X = -X;
    KD_NEXT();
h_sqr:
    c = op->ch;
    X = X * X;
    KD_NEXT();
h_recip:
    c = op->ch;
    if (tinyX(X)) goto slow;
    X = 1 / X;
    KD_NEXT();
h_sqrt:
    c = op->ch;
    if (X < 0) goto slow;
    X = std::sqrt(X);
    KD_NEXT();
h_pi:
    c = op->ch;
    Y = X;
    X = 3.14159265358979323846264338327950288L;
    KD_NEXT();
h_e:
    c = op->ch;
    Y = X;
    X = loadExt(a_.ExtWk, cell::SlotE);
    KD_NEXT();
h_trunc:
    c = op->ch;
    if (std::fabs(X) < 1e18L) {
        X = std::trunc(X);
        if (X >= -2147483648.0L && X <= 2147483647.0L) R[cell::IntX] = int32_t(toInt64(X));
    }
    KD_NEXT();
h_frac_part:
    c = op->ch;
    X = std::fabs(X) < 1e18L ? X - std::trunc(X) : 0;
    KD_NEXT();
h_frac_part_then_z:
    c = op->ch;
    X = std::fabs(X) < 1e18L ? X - std::trunc(X) : 0;
    KD_THEN(h_z, plainValue(X));

    // Two commands in one op. The first is done, then, if the quota
    // allows the second step and X passes the test of its start, the
    // second; else the ops go on one at a time from the second.
#define KD_SECOND(ok)                                              \
    do {                                                           \
        if (!(ok) || budget <= 0) [[unlikely]] {                   \
            pos = op->end;                                         \
            KD_TO_OFFSET(op->next, ok);                            \
        }                                                          \
        --budget;                                                  \
        c = op->s.b;                                               \
    } while (0)
    // The second op, the operator, on the text path (division by zero).
#define KD_SECOND_SLOW()                                           \
    do {                                                           \
        pos = op->end;                                             \
        at = op->next;                                             \
        goto slowAt;                                               \
    } while (0)
    // With no operation pending the operator left X as the value was, and
    // the value passed its test already.
#define KD_SECOND_NEXT(fresh)                                      \
    do {                                                           \
        pos = op->end + (op->s.e & 0xFFFF);                        \
        KD_TO(op + 1, (fresh) || plainValue(X));                   \
    } while (0)
#define KD_FUSED(label, VALUE, OPER)                               \
    label: {                                                       \
        VALUE();                                                   \
        KD_SECOND(ok);                                             \
        const bool fresh = (mulOp | addOp) == 0;                   \
        OPER(KD_SECOND_SLOW());                                    \
        KD_SECOND_NEXT(fresh);                                     \
    }
    KD_FUSED(h_lit_add, KD_VALUE_LIT, KD_OP_ADD)
    KD_FUSED(h_lit_mul, KD_VALUE_LIT, KD_OP_MUL)
    KD_FUSED(h_lit_eq, KD_VALUE_LIT, KD_OP_EQ)
    KD_FUSED(h_xr_add, KD_VALUE_XR, KD_OP_ADD)
    KD_FUSED(h_xr_mul, KD_VALUE_XR, KD_OP_MUL)
    KD_FUSED(h_xr_eq, KD_VALUE_XR, KD_OP_EQ)
    KD_FUSED(h_nr_add, KD_VALUE_NR, KD_OP_ADD)
    KD_FUSED(h_nr_mul, KD_VALUE_NR, KD_OP_MUL)
    KD_FUSED(h_nr_eq, KD_VALUE_NR, KD_OP_EQ)
    KD_FUSED(h_mr_add, KD_VALUE_MR, KD_OP_ADD)
    KD_FUSED(h_mr_mul, KD_VALUE_MR, KD_OP_MUL)
    KD_FUSED(h_mr_eq, KD_VALUE_MR, KD_OP_EQ)

    // A value, an operator, a value and "=" (this op and the next, the
    // pair of the second value and "="). With nothing pending the operator
    // does nothing but remember itself, "=" does the operation, and the
    // only tests of X before the end are of the two values, made first, so
    // nothing changes unless all four steps are done. Else the pairs run
    // as they are (their kinds kept in base).
h_expr2: {
    const Op* const q = op + 1;
    const unsigned shape = op->shape;
    // A literal or an M memory is an integer: +0 at most needs no
    // correction, but it is no divisor (a division by 0 is the text path's;
    // a literal divisor is never 0, see chain()).
    auto passes = [&](const Op* o, unsigned cls) {
        if (cls == 1) return plainSlot(XM, o->k);
        if (cls == 2) return plainDouble(N + o->k);
        return true;
    };
    if ((mulOp | addOp) != 0 || budget < 3 || !passes(op, shape & 3) || !passes(q, (shape >> 2) & 3) ||
        ((shape >> 2) == (3 | 3 << 2) && M[q->k] == 0)) [[unlikely]]   // "/" by an M memory of 0
        KD_JUMP(op->base);
#define KD_EXPR_VALUE(v, o, cls)                                   \
    ext v;                                                         \
    switch (cls) {                                                 \
    case 0:                                                        \
        sign = 0;                                                  \
        if ((o)->s.a) R[cell::IntX] = (o)->k;                      \
        v = intLoad(&(o)->lit);                                    \
        break;                                                     \
    case 1: v = xLoad((o)->k); break;                              \
    case 2: v = doubleLoad(N + (o)->k); break;                     \
    default: v = R[cell::IntX] = M[(o)->k]; break;                 \
    }
    KD_EXPR_VALUE(v0, op, shape & 3)
    KD_EXPR_VALUE(v1, q, (shape >> 2) & 3)
#undef KD_EXPR_VALUE
    Y = v0;
    switch (shape >> 4) {
    case 0: S = v0; X = v0 + v1; break;
    case 1: S = v0; X = v0 - v1; break;
    case 2: X = v0 * v1; break;
    default: X = v0 / v1; break;
    }
    if (X >= -2147483648.0L && X <= 2147483647.0L) R[cell::IntX] = int32_t(toInt64(X));
    budget -= 3;
    c = '=';
    pos = q->end + (q->s.e & 0xFFFF);
    KD_TO(op + 2, plainValue(X));
}

    // A store and a jump. X is unchanged by the store: no test.
#define KD_STORE_G(label, STORE)                                   \
    label: {                                                       \
        c = op->ch;                                                \
        STORE;                                                     \
        KD_SECOND(true);                                           \
        c = 'G';                                                   \
        if (a_.LblPos[op->s.w0] != op->s.e) KD_SECOND_SLOW();      \
        pos = op->s.e;                                             \
        KD_TO(code + op->s.w1, true);                              \
    }
    KD_STORE_G(h_xs_g, xStore(op->k, X))
    KD_STORE_G(h_ns_g, N[op->k] = double(X))
    KD_STORE_G(h_ms_g, M[op->k] = R[cell::IntX])

    // A command of the text path whose end the text fixes: its routine,
    // then on from where it ended (remembered for the next time).
h_call: {
    c = op->ch;
    pos = f.at[op - code];
    sync();
    cmdPos_ = pos;
    xForget();
    const int r = slowStep(c);
    if (r != kGo) return leave(r);
    reload();
    if (pos != op->end) {
        op->end = int32_t(pos);
        op->s.w1 = -1;
    }
    KD_TO_INDEX(op->s.w1, op->s.w1, follow(f, pos), plainValue(X));
}

    // One step of the text path at this op's offset.
slow:
    at = f.at[op - code];
slowAt: {
    c = f.text[at];
    pos = at;
    sync();
    cmdPos_ = pos;
    xForget();
    const int r = slowStep(c);
    if (r != kGo) return leave(r);
    if (c == 'u') {
        // The text may have changed under the form.
        dropForm(&f);
        return loop();
    }
    reload();
    KD_TO_OFFSET(pos + 1, plainValue(X));
}
#undef KD_NEXT_IF
#undef KD_SECOND
#undef KD_SECOND_SLOW
#undef KD_PENDING_MUL
#undef KD_PENDING_ADD
#undef KD_OP_ADD
#undef KD_OP_MUL
#undef KD_OP_EQ
#undef KD_SECOND_NEXT
#undef KD_VALUE_LIT
#undef KD_VALUE_XR
#undef KD_VALUE_NR
#undef KD_VALUE_MR
#undef KD_FUSED
#undef KD_STORE_G
#undef KD_NEXT
#undef KD_NEXT_CHECKED
#undef KD_STEP
#undef KD_JUMP
#undef KD_TO
#undef KD_TO_INDEX
#undef KD_TO_OFFSET
#undef KD_SKIP
#undef KD_THEN
#undef KD_BODY_INC
#undef KD_BODY_ADDTO
}

#endif

} // namespace kep
