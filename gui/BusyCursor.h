// The busy cursor: while the user-interface thread is blocked (an instrument
// transaction waits up to 5 s for its reply, a print job is spooled) the windows
// cannot answer, and the pointer says so. Guards nest; the last one to go restores
// the pointer.
#pragma once

class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool shown_;
};
