#pragma once
// The command characters of the run loop FXPG, one group a line: its name,
// the characters that start it and the handler run with PgPt on the
// character (`c`). The run loop's jump table, its handler labels and the
// dispatch all come from this list, so a new command group is one line here
// and its handler. The order is the order of the handlers in the loop.
#define MORVA_COMMAND_GROUPS(X)                          \
    X(Dot, ".", opDot())                                 \
    X(Number, "0123456789", opNumber())                  \
    X(Colon, ":", opColon())                             \
    X(Jump, "GC", JumpTr())                              \
    X(Loop, "L", LoopTr())                               \
    X(Skip, "Zz", SkipTr())                              \
    X(Return, "R", ReturnTr())                           \
    X(Minus, "-", opMinus())                             \
    X(Arith, "+*/=", ArithTr())                          \
    X(Memory, "NnMmXx", MmryTr())                        \
    X(Paren, "([)]", PrnTr())                            \
    X(Func, "|~DdrABsctalepIFQq^>!", opFunc(c))          \
    X(Graph, "g", GrfTr())                               \
    X(Show, "`", BackquoteTr())                          \
    X(Quote, "'", opQuote())                             \
    X(Data, "\"", DQuoteTr())                            \
    X(Hex, "h", opHex())                                 \
    X(Binary, "b", opBinary())                           \
    X(Time, "T", opTime())                               \
    X(Record, "Jj", JTr())                               \
    X(Comment, ";", opComment())                         \
    X(Print, "P", opPrint())                             \
    X(Control, "%", opControl())                         \
    X(EngineOnly, "Vu", opEngineOnly(c))                 \
    X(Read, "U", UTr())                                  \
    X(Format, "@", opFormat())                           \
    X(Halt, ",", opHalt())                               \
    X(End, "E", opEnd())                                 \
    X(Blank, "_", (void)0)                               \
    X(Clock, "$", opClock())                             \
    X(Settings, "#", opSettings())
