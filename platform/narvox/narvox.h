#pragma once
// The card reader's interface, as libnarvox.so exports it: plain C functions.
// Ports: 8159, 1-16 serial, 1001-1016 USB. Buffers are the caller's; the
// library never writes more than the sizes below into them.
//
// The library in this tree is a simulated reader driven by a device folder
// (see device.h); a vendor library with the same functions can replace it.

#ifdef __cplusplus
extern "C" {
#endif

#define NARVOX_API __attribute__((visibility("default")))

// Buffer sizes the caller provides.
#define NARVOX_TEXT_BUFFER 512        /* SDT_ReadBaseMsg text, Varnel_ReadBaseMsg data */
#define NARVOX_TEXT_BLOCK 256         /* the chip text block at the head of the text buffer */
#define NARVOX_PHOTO_BUFFER 1024      /* SDT_ReadBaseMsg photo */
#define NARVOX_NEWADDRESS_BUFFER 280  /* SDT_ReadNewAppMsg: four entries */
#define NARVOX_NEWADDRESS_ENTRY 70    /* one new address: 35 UCS-2 characters */
#define NARVOX_SERIAL_BUFFER 18       /* ReadIINSNDN */
#define NARVOX_FIND_BUFFER 8          /* the find calls' buffer */

// Answers of the SDT_ operations.
#define NARVOX_OK 144                 /* done */
#define NARVOX_NO_NEW_ADDRESS 145     /* SDT_ReadNewAppMsg: card there, nothing to read */
#define NARVOX_CARD_FOUND 159         /* SDT_StartFindIDCard */
#define NARVOX_NO_CARD 128            /* SDT_StartFindIDCard */
#define NARVOX_BUSY 3                 /* SDT_ReadBaseMsg: try again */
#define NARVOX_PORT_ERROR 1           /* the port is not open or the reader is gone */
#define NARVOX_RECEIVE_ERROR 2        /* the reader did not answer properly */
#define NARVOX_CARD_ERROR 65          /* no card selected, or the card has gone */

// Answers of the vendor operations.
#define NARVOX_VENDOR_CARD 86         /* Varnel_StartFindIDCard: a card answered */
#define NARVOX_VENDOR_NO_CARD 113     /* Varnel_StartFindIDCard: no card */
#define NARVOX_VENDOR_NOTHING 4       /* Varnel_StartFindIDCard: no vendor reader on the port */
#define NARVOX_VENDOR_ERROR 3         /* Varnel_StartFindIDCard: the reader failed */
#define NARVOX_VENDOR_DATA 2          /* Varnel_ReadBaseMsg: data read */
#define NARVOX_VENDOR_VERSION 89      /* Varnel_SetNewVersion: a reader of the new kind */

NARVOX_API int SDT_OpenPort(int port);
NARVOX_API int SDT_ClosePort(int port);
NARVOX_API int SDT_GetSAMStatus(int port, int open);
NARVOX_API int SDT_SetMaxRFByte(int port, unsigned char maxBytes, int open);
NARVOX_API int SDT_StartFindIDCard(int port, unsigned char* manageInfo, int open);
NARVOX_API int SDT_SelectIDCard(int port, unsigned char* manageInfo, int open);
NARVOX_API int SDT_ReadBaseMsg(int port, unsigned char* text, unsigned int* textLength,
                               unsigned char* photo, unsigned int* photoLength, int open);
NARVOX_API int SDT_ReadNewAppMsg(int port, unsigned char* block, unsigned int* length, int open);

// Writes the card's serial number as NUL-terminated text ("0000000000000000"
// when no card answers); 0 when no reader port is open.
NARVOX_API int ReadIINSNDN(char* serial);

NARVOX_API int HID_BeepLED(int beep, int led, int duration);
NARVOX_API int Varnel_BeepLED(int beep, int led, int duration);
NARVOX_API int Varnel_StartFindIDCard(unsigned char* buffer);
NARVOX_API int Varnel_ReadBaseMsg(unsigned char* data, int* length);
NARVOX_API int Varnel_SetNewVersion(int mode);
NARVOX_API int Varnel_Get530Version(unsigned char* version);
NARVOX_API int Varnel_Set530Update(void);

#ifdef __cplusplus
}
#endif
