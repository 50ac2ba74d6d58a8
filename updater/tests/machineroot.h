#pragma once

#include <QByteArray>
#include <QString>

// A CA certificate in the machine's root store of Windows for the life of
// this object: a root that the machine trusts and the application folder
// does not name. Removed again by the destructor.
class MachineRoot
{
public:
    // pemPath: the CA certificate, PEM.
    explicit MachineRoot(const QString &pemPath);
    ~MachineRoot();
    MachineRoot(const MachineRoot &) = delete;
    MachineRoot &operator=(const MachineRoot &) = delete;

    bool isAdded() const { return added; }

private:
    QByteArray der;
    bool added = false;
};
