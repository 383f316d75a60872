#pragma once

#include "platform/sheet/XlsxReader.h"

#include <QWidget>
#include <atomic>
#include <functional>

class QLabel;
class QPushButton;
namespace ui { class ProgressBar; }

// The strip that shows a workbook being read: the read runs on a thread of its own while the
// strip shows how far it has come, and 停止读取 stops it. Hidden between reads.
class WorkbookReading : public QWidget {
    Q_OBJECT
public:
    using Read = std::function<void(const sheet::XlsxReader::Progress&)>;

    explicit WorkbookReading(QWidget* parent = nullptr);

    // Runs `read`, showing `what` meanwhile and keeping the window answering; returns once the
    // read has ended: false when the operator stopped it (whatever it got done).
    bool run(const QString& what, const Read& read);
    bool isRunning() const { return m_running; }
    void stop() { m_stopped = true; }

    QPushButton* stopButton() const { return m_stop; }

private:
    QLabel* m_label;
    ui::ProgressBar* m_bar;
    QPushButton* m_stop;
    std::atomic<bool> m_stopped{false};
    bool m_running = false;
};
