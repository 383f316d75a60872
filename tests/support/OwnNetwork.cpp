/*
 * Moves the calling thread into a new network namespace and back, and simulates a pulled cable by
 * switching that namespace's loopback device. The constructor keeps a handle on the old namespace,
 * which the destructor returns to; cut() first waits for sent data to be acknowledged.
 */
#include "tests/support/OwnNetwork.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

OwnNetwork::OwnNetwork()
{
    // Opened before unshare(), since afterwards this path names the new namespace.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_home >= 0 && ::unshare(CLONE_NEWNET) == 0) {
        // The loopback device of a new namespace starts down.
        mend();
        return;
    }
    m_whyNot = QStringLiteral("this system gives the test no network of its own to cut (unshare(CLONE_NEWNET): %1; "
                              "it needs CAP_SYS_ADMIN, as root outside a container has)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (m_home >= 0)
        ::close(m_home);
    // Tells the destructor that there is no namespace to go back to.
    m_home = -1;
}

OwnNetwork::~OwnNetwork()
{
    if (m_home < 0)
        return;
    ::setns(m_home, CLONE_NEWNET);
    ::close(m_home);
}

void OwnNetwork::cut()
{
    // Waits at most 500 times 10 ms, about 5 seconds, then cuts even if bytes are still
    // outstanding.
    for (int i = 0; i < 500 && !quiet(); ++i)
        QThread::msleep(10);
    setUp(false);
}

bool OwnNetwork::quiet()
{
    QFile sockets(QStringLiteral("/proc/thread-self/net/tcp"));
    if (!sockets.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test's own network cannot be watched");
    sockets.readLine();   // the heading
    // The fifth field is "<bytes not acknowledged>:<bytes not read>", in hexadecimal.
    for (QByteArray line = sockets.readLine(); !line.isEmpty(); line = sockets.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // For example, "00000010:00000000" means 16 bytes unacknowledged, so the line is not
        // quiet.
        if (fields.size() > 4 && fields.at(4).split(':').first().toULongLong(nullptr, 16) != 0)
            return false;
    }
    return true;
}

void OwnNetwork::setUp(bool up)
{
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq device {};
    std::strncpy(device.ifr_name, "lo", IFNAMSIZ - 1);
    bool done = probe >= 0 && ::ioctl(probe, SIOCGIFFLAGS, &device) == 0;
    if (done) {
        // Starts from the flags just read, so that only IFF_UP changes.
        device.ifr_flags = short(up ? device.ifr_flags | IFF_UP : device.ifr_flags & ~IFF_UP);
        done = ::ioctl(probe, SIOCSIFFLAGS, &device) == 0;
    }
    if (probe >= 0)
        ::close(probe);
    if (!done)
        throw std::runtime_error("the test's own network device could not be switched");
}

} // namespace testing_support
