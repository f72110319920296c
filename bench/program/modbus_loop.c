/* The reference master of the whole-program figure: a blocking libmodbus loop doing what the program does
 * with a model 1 controller and no key pressed: the identification once, then the display block read, back to
 * back, until it is stopped by a signal or the line goes away. It asks for the same raised priority as the
 * program.
 *
 * usage: zenir-modbus-loop DEVICE */
#include <errno.h>
#include <modbus/modbus.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DEVICE\n", argv[0]);
        return 2;
    }
    (void)setpriority(PRIO_PROCESS, 0, -10);
    modbus_t* ctx = modbus_new_rtu(argv[1], 115200, 'N', 8, 1);
    if (ctx == NULL || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        fprintf(stderr, "%s: %s\n", argv[1], modbus_strerror(errno));
        return 1;
    }
    modbus_set_response_timeout(ctx, 0, 100000);
    uint16_t regs[16];
    modbus_read_input_registers(ctx, 38, 1, regs);
    for (;;) {
        if (modbus_read_input_registers(ctx, 39, 16, regs) < 0 && (errno == EIO || errno == EBADF))
            return 1; /* the line is gone */
    }
}
