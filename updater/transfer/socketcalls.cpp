// Sockets on POSIX systems.

#include "socketcalls.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

curl_socket_t openSocket(const curl_sockaddr &address)
{
    return socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
}

void closeSocket(curl_socket_t socket)
{
    close(socket);
}

long unreadBytes(curl_socket_t socket)
{
    int unread = 0;
    return ioctl(socket, FIONREAD, &unread) == 0 ? unread : 0;
}
