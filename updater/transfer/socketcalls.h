#pragma once

#include <curl/curl.h>

// The few calls on a socket of libcurl's that differ between systems.

// Opens a socket as libcurl would for address (CURLOPT_OPENSOCKETFUNCTION).
curl_socket_t openSocket(const curl_sockaddr &address);
void closeSocket(curl_socket_t socket);
// Whether reading socket (non-blocking, as libcurl's are) would not wait:
// data not yet read, or its end.
bool hasPendingInput(curl_socket_t socket);
