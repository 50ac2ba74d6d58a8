// Sockets on Windows (Winsock, which libcurl has started).

#include "socketcalls.h"

#include <winsock2.h>

curl_socket_t openSocket(const curl_sockaddr &address)
{
    return socket(address.family, address.socktype, address.protocol);
}

void closeSocket(curl_socket_t socket)
{
    closesocket(socket);
}

long unreadBytes(curl_socket_t socket)
{
    u_long unread = 0;
    return ioctlsocket(socket, FIONREAD, &unread) == 0 ? long(unread) : 0;
}
