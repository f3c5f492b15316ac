#include "lang/headless_host.h"
#include "text/textpos.h"

#include <algorithm>

namespace morva {

void HeadlessHost::setTfxText(const QString& t) {
    text_ = textpos::normalizeBreaks(t);
    caret_ = std::min(caret_, int(text_.size()));
}

void HeadlessHost::setCaret(int pos) {
    caret_ = std::clamp(pos, 0, int(text_.size()));
}

} // namespace morva
