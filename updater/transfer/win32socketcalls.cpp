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

bool hasPendingInput(curl_socket_t socket)
{
    char byte = 0;
    return recv(socket, &byte, 1, MSG_PEEK) >= 0;
}
