/* A controller of model 1 at address 1 built on libmodbus's own slave side, to measure the whole program
 * against a slave that does not share its code: the identification register and a static 16 x 2 display
 * block, answered by modbus_receive/modbus_reply. Every reply sent is counted in an 8-byte counter file that
 * the measuring script maps and reads while the slave runs.
 *
 * usage: zenir-modbus-slave DEVICE COUNTER_FILE
 * Ends when the line goes away (the pty pair is closed) or on a signal. */
#include <errno.h>
#include <fcntl.h>
#include <modbus/modbus.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { kIdentRegister = 38, kDisplayRegister = 39, kDisplayRegisters = 16 };

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s DEVICE COUNTER_FILE\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[2], O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) {
        perror(argv[2]);
        return 1;
    }
    uint64_t* replies = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (replies == MAP_FAILED) {
        perror("mmap");
        return 1;
    }

    modbus_t* ctx = modbus_new_rtu(argv[1], 115200, 'N', 8, 1);
    if (ctx == NULL || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        fprintf(stderr, "%s: %s\n", argv[1], modbus_strerror(errno));
        return 1;
    }
    modbus_mapping_t* map = modbus_mapping_new(0, 0, 0, kDisplayRegister + kDisplayRegisters);
    /* Identification: no slave units in the high byte, model code 1 in the low byte. */
    map->tab_input_registers[kIdentRegister] = 0x0001;
    /* Display: character 2m in the low byte of register m, character 2m + 1 in its high byte. */
    const char text[2 * kDisplayRegisters + 1] = "Bench  model 1  libmodbus  slave";
    for (int m = 0; m < kDisplayRegisters; ++m)
        map->tab_input_registers[kDisplayRegister + m] =
            (uint16_t)((uint8_t)text[2 * m] | (uint8_t)text[2 * m + 1] << 8);

    uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        const int n = modbus_receive(ctx, request);
        if (n > 0) {
            if (modbus_reply(ctx, request, n, map) > 0)
                __atomic_store_n(replies, *replies + 1, __ATOMIC_RELAXED);
        } else if (n < 0 && (errno == ECONNRESET || errno == EIO || errno == EBADF)) {
            break; /* the other end of the line is gone */
        }
    }
    modbus_mapping_free(map);
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}
