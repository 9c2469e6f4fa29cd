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

// Connection tests: a hop of a trace route that did not answer
#define IDS_UNIDENTIFIED_NODE 119

// Sign-in texts
#define IDS_SIGN_IN_PROMPT 105
#define IDS_SIGN_IN_CAPTION 109
#define IDS_UNABLE_TO_CONNECT 206
#define IDS_SIGN_IN_ERROR_MESSAGE_AND_DETAILS 208
#define IDS_SIGN_IN_ERROR_DETAILS 210
#define IDS_SIGN_IN_ERROR_MESSAGE 212
#define IDS_SIGN_IN_ERROR_UNKNOWN 214
#define IDS_SIGN_ON_FAILURE 216
#define IDS_TOKEN_EXPIRY_UNREADABLE 218

// The transfer progress dialog and its controls (its Cancel button is IDCANCEL)
#define IDD_ONLINE_TRANSFER 103
#define IDC_TRANSFER_HEADLINE 243
#define IDC_TRANSFER_ANIMATION 202
#define IDC_TRANSFER_BYTES 105
#define IDC_TRANSFER_BYTES_UNKNOWN_SIZE 106
#define IDC_TRANSFER_PROGRESS 104
#define IDC_TRANSFER_TIME_LEFT 107

// The proxy credentials dialog and its controls (OK and Cancel are IDOK and IDCANCEL)
#define IDD_PROXY_CREDENTIALS 232
#define IDC_PROXY_PROMPT 232
#define IDC_PROXY_USER_NAME 233
#define IDC_PROXY_PASSWORD 234

// The sign-in dialog and its controls (Sign In is IDOK; the dialog has no Cancel button)
#define IDD_SIGN_IN 207
#define IDI_PRODUCT 224
#define IDC_SIGN_IN_ICON 225
#define IDC_SIGN_IN_PROMPT 231
#define IDC_SIGN_IN_NAME_LABEL 228
#define IDC_SIGN_IN_USER_NAME 220
#define IDC_SIGN_IN_PASSWORD_LABEL 229
#define IDC_SIGN_IN_PASSWORD 221
#define IDC_REMEMBER_NAME 215
#define IDC_FORGET_ME 223
#define IDC_REMEMBER_PASSWORD 217
#define IDC_SIGN_IN_AUTOMATICALLY 219
#define IDC_SIGN_IN_ANIMATION 230
#define IDC_FORGOT_PASSWORD 209
#define IDC_GET_NEW_ACCOUNT 211
#define IDC_TROUBLE_CONNECTING 236

// The automatic update settings dialog ("Configure Automatic Updates"; OK and
// Cancel are IDOK and IDCANCEL) and the texts of its product rows, each
// followed by the installed version
#define IDD_UPDATE_PROPERTIES 258
#define IDC_SETTINGS_AUTOMATIC 249
#define IDC_SETTINGS_MANUAL 251
#define IDC_SETTINGS_PRODUCTS 252
#define IDS_SETTINGS_CORVEL 260
#define IDS_SETTINGS_BRANTEL 261
#define IDS_SETTINGS_HALVOR 262
#define IDS_SETTINGS_LECTUM 263
#define IDS_SETTINGS_VOYEL 264
