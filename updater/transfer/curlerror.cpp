// libcurl's results in QNetworkReply's terms.

#include "curlerror.h"

namespace {

// The error QNetworkReply gives for an HTTP status that is not a success.
QNetworkReply::NetworkError statusError(long status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        // Statuses without a case of their own are split at 500: 502 becomes UnknownServerError,
        // 429 UnknownContentError. A status of 0 also lands in the latter.
        return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

} // namespace

QNetworkReply::NetworkError networkErrorOf(CURLcode result, long httpStatus)
{
    // httpStatus counts only for CURLE_HTTP_RETURNED_ERROR, which libcurl gives for statuses from
    // 400 up when CURLOPT_FAILONERROR is set. Without that option a 404 ends as CURLE_OK and so
    // reads as NoError here.
    switch (result) {
    case CURLE_OK:
        return QNetworkReply::NoError;
    case CURLE_HTTP_RETURNED_ERROR:
        return statusError(httpStatus);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QNetworkReply::ContentNotFoundError;
    case CURLE_LOGIN_DENIED:
        return QNetworkReply::AuthenticationRequiredError;
    case CURLE_REMOTE_ACCESS_DENIED:
        return QNetworkReply::ContentAccessDenied;
    // Every failure to connect reads as refused, whatever stopped it.
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_PROXY:
        return QNetworkReply::ProxyConnectionRefusedError;
    // A rejected certificate and a failed handshake become the same error, so callers cannot tell
    // them apart.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_URL_MALFORMAT:
        return QNetworkReply::ProtocolInvalidOperationError;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QNetworkReply::ProtocolUnknownError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    // The connection was made but the transfer broke off: an error while sending or receiving, no
    // answer at all, or fewer bytes than announced.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QNetworkReply::RemoteHostClosedError;
    default:
        // Results not listed, such as CURLE_WRITE_ERROR for a failed local write, still come out
        // as an error, never as NoError.
        return QNetworkReply::ProtocolFailure;
    }
}
