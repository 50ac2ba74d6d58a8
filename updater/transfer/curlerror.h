#pragma once

#include <curl/curl.h>

#include <QNetworkReply>

// How a libcurl result reads as a QNetworkReply error, the terms the rest
// of the updater speaks; httpStatus is the response's status (0 for none).
QNetworkReply::NetworkError networkErrorOf(CURLcode result, long httpStatus);
