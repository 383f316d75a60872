#pragma once

#include <QDialog>

class QLineEdit;

// "服务器": names an account set on a database server by its server, port, database and
// database user; blank parts are left to the connection library's defaults, and the current
// name's other options (TLS settings, say) stay as they were.
class frmServerSet : public QDialog {
    Q_OBJECT
public:
    explicit frmServerSet(const QString& current, QWidget* parent = nullptr);

    // The set's name, a server URI, once accepted.
    QString setName() const { return m_setName; }
    QLineEdit* field(int index) const { return m_fields[index]; }

    void accept() override;

private:
    QLineEdit* m_fields[4] = {};   // server, port, database, database user
    QString m_current;
    QString m_setName;
};
