#pragma once

#include <curl/curl.h>

// The few calls on a socket of libcurl's that differ between systems.

// Opens a socket as libcurl would for address (CURLOPT_OPENSOCKETFUNCTION).
curl_socket_t openSocket(const curl_sockaddr &address);
void closeSocket(curl_socket_t socket);
// Bytes received on socket and not yet read; 0 also when that cannot be told.
long unreadBytes(curl_socket_t socket);
