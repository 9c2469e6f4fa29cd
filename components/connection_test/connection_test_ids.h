// Identifiers of the connection test program's resources.
#pragma once

#define IDD_CONNECTION_TEST 100
#define IDC_TEST_HEADLINE 1001
#define IDC_PING_RESULT 1002
#define IDC_ROUTE_RESULT 1003
#define IDC_SPEED_RESULT 1004
#define IDC_PROXY_RESULT 1005
