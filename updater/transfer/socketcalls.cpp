// Sockets on POSIX systems.

#include "socketcalls.h"

#include <sys/socket.h>
#include <unistd.h>

curl_socket_t openSocket(const curl_sockaddr &address)
{
    // Close-on-exec from the start: a program launched meanwhile cannot inherit the socket.
    return socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
}

void closeSocket(curl_socket_t socket)
{
    close(socket);
}

bool hasPendingInput(curl_socket_t socket)
{
    char byte = 0;
    // Peeking leaves the byte for libcurl; -1, also on errors, counts as no input.
    return recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}
