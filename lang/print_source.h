#pragma once
// The print window's text: the program text, a text memory or the data
// box, gathered whole just before the window checks or prints it; and the
// caret's line for "１行選択". Here because it joins the text pages and
// printing.
#include "base/core.h"

namespace morva {

// Fills w.pr.text and w.pr.textName from the chosen source.
void takePrintSource(Core& in);
// "１行選択": the line of the whole program text that holds the caret
// becomes what the window prints.
void selectPrintLine(Core& in);

} // namespace morva
