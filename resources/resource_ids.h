// Identifiers of the component library's resources, shared by the resource
// scripts (MivoraFileHelper.rc and its translations) and the library's code.
#pragma once

// Strings
#define IDS_PROCESSED_UNKNOWN_SIZE 101
#define IDS_REMAINING_HOURS 102
#define IDS_REMAINING_MINUTES 103
#define IDS_REMAINING_SECONDS 104
#define IDS_DOWNLOADING_WEB_MAP 108
#define IDS_TRANSFERRING_PERCENT 112
#define IDS_MIVORA_ONLINE 113
#define IDS_AUTHORIZATION_FAILURE 115
#define IDS_ACCESS_DENIED 116
#define IDS_INVALID_TOKEN 117
#define IDS_INVALID_CREDENTIALS 118
#define IDS_UPLOADER_AGENT 129
#define IDS_UPLOADING_TO_MIVORA_ONLINE 130
#define IDS_UPLOADING_FILE 131
#define IDS_DOWNLOADING_PACKAGE 132
#define IDS_PROCESSED_OF_TOTAL 278

// The transfer progress dialog and its controls (its Cancel button is IDCANCEL)
#define IDD_ONLINE_TRANSFER 103
#define IDC_TRANSFER_HEADLINE 243
#define IDC_TRANSFER_ANIMATION 202
#define IDC_TRANSFER_BYTES 105
#define IDC_TRANSFER_BYTES_UNKNOWN_SIZE 106
#define IDC_TRANSFER_PROGRESS 104
#define IDC_TRANSFER_TIME_LEFT 107
