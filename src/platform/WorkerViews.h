#pragma once

#include <QString>

namespace platform {

// What a worker may do with its progress window, from the main thread only: hide it while a
// message box is up and show it again afterwards. Workers see nothing else of it. Named for
// that use: a QDialog implements it, and hide()/show() would shadow QWidget's own.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void hideForQuestion() = 0;
    virtual void showAfterQuestion() = 0;
};

// Runs ask, a worker's question on the main thread, with progress (may be null) out of the way:
// a box over the progress window would hide behind it or hide it. progress comes back afterwards
// on every way out; ask's result is returned.
template <typename Ask>
auto askWithProgressHidden(ProgressView *progress, Ask &&ask)
{
    struct ShowAgain {
        ProgressView *progress;
        ~ShowAgain()
        {
            if (progress)
                progress->showAfterQuestion();
        }
    };
    if (progress)
        progress->hideForQuestion();
    const ShowAgain showAgain{progress};
    return ask();
}

// A list of strings that may live in a widget on the main thread. The join worker reads the join
// list through this; an implementation over a widget serves each call on the main thread.
class StringRows {
public:
    virtual ~StringRows() = default;
    virtual int count() const = 0;
    virtual QString at(int index) const = 0;
    virtual void clear() = 0;
};

} // namespace platform
