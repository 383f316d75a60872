#pragma once

#include <QString>

namespace testing_support {

// A network of the test's own for the calling thread and the programs it starts: a loopback
// device of its own, where a server of the test's own listens on 127.0.0.1. cut() takes the
// device down: from then on every packet either end sends is dropped without a word to
// either (no reset, no refusal, a connection attempt goes unanswered), as on a network whose
// cable was pulled, until mend(). The thread goes back to the system's network when this ends.
//
// Making one needs the right to make a network namespace; whyNot() says why there is none.
class OwnNetwork {
public:
    OwnNetwork();
    ~OwnNetwork();
    OwnNetwork(const OwnNetwork&) = delete;
    OwnNetwork& operator=(const OwnNetwork&) = delete;

    // Empty when the thread works in the network of its own.
    QString whyNot() const { return m_whyNot; }
    // Once the line is quiet, every byte sent acknowledged: neither end has anything left to
    // send again, so neither learns of the cut but through its own probes.
    void cut();
    void mend() { setUp(true); }

private:
    void setUp(bool up);
    static bool quiet();

    int m_home = -1;   // the system's network, to go back to
    QString m_whyNot;
};

} // namespace testing_support
