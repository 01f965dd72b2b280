#pragma once

#include <chrono>
#include <string_view>

namespace Cbt {

// How the host ends with a page open (the window closed, the system asking the program to end, a
// restart or an installed update): the page is asked to finish its last save, and the host ends
// when the page has answered or the bound has passed, whichever comes first. The close is never
// refused, only put off.
struct PageClose {
    // The body of an async function run in the page; it settles when the page is done.
    std::string_view script;
    std::chrono::milliseconds bound;
};

// A save to the exam server answers in well under a second on a school network, and a slow one
// within two or three; longer, and a close that the student asked for would feel hung. A page with
// nothing unsaved answers at once, so an ordinary close does not wait at all.
constexpr PageClose page_close {
    .script = "if (typeof window.__CBT_BEFORE_CLOSE__ !== 'function') return 'none';"
              "return await window.__CBT_BEFORE_CLOSE__();",
    .bound = std::chrono::milliseconds(3000),
};

}
