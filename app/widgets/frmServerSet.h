#pragma once

#include <QDialog>

class QLineEdit;

// "服务器": names an account set on a database server by its server, port, database and
// database user, and a standby server that takes the primary's place after a failover; blank
// parts are left to the connection library's defaults, and the current name's other options
// (TLS settings, say) stay as they were. With a standby the name lists both servers, and the
// program connects to whichever of them takes writes.
class frmServerSet : public QDialog {
    Q_OBJECT
public:
    enum Field { Host, Port, Database, Role, StandbyHost, StandbyPort, FieldCount };

    explicit frmServerSet(const QString& current, QWidget* parent = nullptr);

    // The set's name, a server URI, once accepted.
    QString setName() const { return m_setName; }
    QLineEdit* field(int index) const { return m_fields[index]; }

    void accept() override;

private:
    // The first problem with what the fields hold, shown with its field in focus; false when none.
    bool refused();
    void refuse(Field field, const QString& text);

    QLineEdit* m_fields[FieldCount] = {};
    QString m_current;
    QString m_setName;
};
