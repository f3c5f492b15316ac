#pragma once
// The three timers of the "T" command (countdown Tm, weekly Tw, date Td).
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace morva {

struct TimerState {
    // Countdown: |X| of the T command, its end on the monotonic clock (ms),
    // and the time left while a key halt holds it.
    double TmSec = 0;
    int64_t TmTarget = 0;
    int64_t TmLeft = 0;
    char16_t T234S = 0;                     // the kind character after "T"
    int16_t T3I1 = 0, T3I2 = 0, T3I3 = 0;   // weekly: weekday (0 every day, 1 Sunday), hour, minute
    int16_t T4I1 = 0, T4I2 = 0, T4I3 = 0, T4I4 = 0;   // date: month, day, hour, minute
    bool Tmrw0 = false, Tmrd0 = false;      // "W", "D": at or after the time
    QString TmrOnName, T2TmrOnNm, T3TmrOnNm, T4TmrOnNm;
    QString T2Mssg, T3Mssg, T4Mssg;
    int16_t Tmr2Sw = 0;                     // 0 none, 1 a "%" action, 2 a pause; 11 an action held by a key halt
    bool Tmr2DfShw = false;
    int32_t PgStCnT2 = -1, PgStCnT3 = -1, PgStCnT4 = -1;
    int32_t TmChN = 0, TwChN = 0, TdChN = 0;
    // Timer2..Timer4 running.
    std::array<bool, 3> on{};
    // The local wall-clock minute (days * 1440 + minutes) up to which the
    // weekly and date timers have looked: a minute is seen once, however
    // late a tick comes.
    int64_t T3Seen = 0, T4Seen = 0;
};

} // namespace morva
