/*
 * uvm-uhid-echo: a kernel HID device made through /dev/uhid that looks like the instrument on
 * the wire (vendor 0x2047, product 0x0301, a serial number, report 0x3F of 63 bytes each way)
 * and sends every output report it gets straight back as an input report.
 *
 * It lets the virtual machine jobs exercise the real hidraw path (device nodes, sysfs, kernel
 * uevents, report queues, removal) without the simulator. Control lines on standard input:
 *   unplug          destroy the kernel device (the instrument is pulled out)
 *   plug            create it again
 *   send HEX...     send these bytes as one input report, as they are
 *   quit            destroy the device and exit (end of input does the same)
 * Standard output tells what the kernel did, one line each, for the jobs to wait on and check:
 *   created | destroyed | start | stop | open | close | output SIZE RTYPE HEX
 *
 * Options: --serial TEXT (default VM0001), --vendor HEX, --product HEX.
 */
#include <errno.h>
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Vendor-defined data pipe, as the instrument declares it: report 0x3F, 63 bytes each way. */
static const unsigned char descriptor[] = {
    0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01, 0x85, 0x3f, 0x95, 0x3f, 0x75,
    0x08, 0x25, 0x01, 0x15, 0x01, 0x09, 0x01, 0x81, 0x02, 0x85, 0x3f, 0x95,
    0x3f, 0x75, 0x08, 0x25, 0x01, 0x15, 0x01, 0x09, 0x01, 0x91, 0x02, 0xc0,
};

struct options
{
    const char *serial;
    unsigned vendor;
    unsigned product;
};

static int sendEvent(int fd, const struct uhid_event *ev)
{
    ssize_t n;
    do {
        n = write(fd, ev, sizeof(*ev));
    } while (n < 0 && errno == EINTR);
    if (n != (ssize_t)sizeof(*ev)) {
        fprintf(stderr, "uvm-uhid-echo: write to /dev/uhid: %s\n",
                n < 0 ? strerror(errno) : "short write");
        return -1;
    }
    return 0;
}

static int createDevice(int fd, const struct options *opt)
{
    struct uhid_event ev;
    memset(&ev, 0, sizeof(ev));
    ev.type = UHID_CREATE2;
    snprintf((char *)ev.u.create2.name, sizeof(ev.u.create2.name), "UV Energy Meter HID");
    snprintf((char *)ev.u.create2.phys, sizeof(ev.u.create2.phys), "uhid-uvm/input0");
    snprintf((char *)ev.u.create2.uniq, sizeof(ev.u.create2.uniq), "%s", opt->serial);
    ev.u.create2.rd_size = sizeof(descriptor);
    memcpy(ev.u.create2.rd_data, descriptor, sizeof(descriptor));
    ev.u.create2.bus = 0x03; /* BUS_USB */
    ev.u.create2.vendor = opt->vendor;
    ev.u.create2.product = opt->product;
    ev.u.create2.version = 0x0100;
    if (sendEvent(fd, &ev) != 0)
        return -1;
    printf("created\n");
    return 0;
}

static int destroyDevice(int fd)
{
    struct uhid_event ev;
    memset(&ev, 0, sizeof(ev));
    ev.type = UHID_DESTROY;
    if (sendEvent(fd, &ev) != 0)
        return -1;
    printf("destroyed\n");
    return 0;
}

static int sendInput(int fd, const unsigned char *data, size_t size)
{
    struct uhid_event ev;
    memset(&ev, 0, sizeof(ev));
    ev.type = UHID_INPUT2;
    if (size > sizeof(ev.u.input2.data))
        size = sizeof(ev.u.input2.data);
    ev.u.input2.size = (__u16)size;
    memcpy(ev.u.input2.data, data, size);
    return sendEvent(fd, &ev);
}

/* Answers the kernel's requests and echoes output reports. -1 when /dev/uhid failed. */
static int handleKernelEvent(int fd)
{
    struct uhid_event ev;
    ssize_t n;
    memset(&ev, 0, sizeof(ev));
    do {
        n = read(fd, &ev, sizeof(ev));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        fprintf(stderr, "uvm-uhid-echo: read from /dev/uhid: %s\n", strerror(errno));
        return -1;
    }
    switch (ev.type) {
    case UHID_START:
        printf("start\n");
        break;
    case UHID_STOP:
        printf("stop\n");
        break;
    case UHID_OPEN:
        printf("open\n");
        break;
    case UHID_CLOSE:
        printf("close\n");
        break;
    case UHID_OUTPUT: {
        const unsigned size = ev.u.output.size;
        printf("output %u %u ", size, (unsigned)ev.u.output.rtype);
        for (unsigned i = 0; i < size; ++i)
            printf("%02x", ev.u.output.data[i]);
        printf("\n");
        if (sendInput(fd, ev.u.output.data, size) != 0)
            return -1;
        break;
    }
    case UHID_GET_REPORT: {
        /* The instrument has no feature reports: refuse rather than let the kernel wait. */
        struct uhid_event reply;
        memset(&reply, 0, sizeof(reply));
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = ev.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        if (sendEvent(fd, &reply) != 0)
            return -1;
        break;
    }
    case UHID_SET_REPORT: {
        struct uhid_event reply;
        memset(&reply, 0, sizeof(reply));
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = ev.u.set_report.id;
        reply.u.set_report_reply.err = EIO;
        if (sendEvent(fd, &reply) != 0)
            return -1;
        break;
    }
    default:
        break;
    }
    return 0;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* 1 to go on, 0 to quit, -1 on failure. */
static int handleCommand(int fd, char *line, const struct options *opt, int *plugged)
{
    line[strcspn(line, "\r\n")] = '\0';
    if (strcmp(line, "quit") == 0)
        return 0;
    if (strcmp(line, "unplug") == 0) {
        if (*plugged && destroyDevice(fd) != 0)
            return -1;
        *plugged = 0;
        return 1;
    }
    if (strcmp(line, "plug") == 0) {
        if (!*plugged && createDevice(fd, opt) != 0)
            return -1;
        *plugged = 1;
        return 1;
    }
    if (strncmp(line, "send ", 5) == 0) {
        unsigned char data[UHID_DATA_MAX];
        size_t size = 0;
        int high = -1;
        for (const char *p = line + 5; *p && size < sizeof(data); ++p) {
            const int v = hexValue(*p);
            if (v < 0)
                continue;
            if (high < 0) {
                high = v;
            } else {
                data[size++] = (unsigned char)(high << 4 | v);
                high = -1;
            }
        }
        if (*plugged && size > 0 && sendInput(fd, data, size) != 0)
            return -1;
        return 1;
    }
    if (line[0] != '\0')
        fprintf(stderr, "uvm-uhid-echo: unknown command: %s\n", line);
    return 1;
}

int main(int argc, char **argv)
{
    struct options opt = {"VM0001", 0x2047, 0x0301};
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--serial") == 0 && i + 1 < argc) {
            opt.serial = argv[++i];
        } else if (strcmp(argv[i], "--vendor") == 0 && i + 1 < argc) {
            opt.vendor = (unsigned)strtoul(argv[++i], NULL, 16);
        } else if (strcmp(argv[i], "--product") == 0 && i + 1 < argc) {
            opt.product = (unsigned)strtoul(argv[++i], NULL, 16);
        } else {
            fprintf(stderr, "usage: %s [--serial TEXT] [--vendor HEX] [--product HEX]\n", argv[0]);
            return 2;
        }
    }
    setvbuf(stdout, NULL, _IOLBF, 0);

    const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "uvm-uhid-echo: /dev/uhid: %s\n", strerror(errno));
        return 1;
    }
    int plugged = 0;
    if (createDevice(fd, &opt) != 0)
        return 1;
    plugged = 1;

    char line[4 * UHID_DATA_MAX];
    size_t used = 0;
    int status = 0;
    for (;;) {
        struct pollfd pfd[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(pfd, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            status = 1;
            break;
        }
        if (pfd[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (handleKernelEvent(fd) != 0) {
                status = 1;
                break;
            }
        }
        if (pfd[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(STDIN_FILENO, line + used, sizeof(line) - 1 - used);
            if (n <= 0)
                break;
            used += (size_t)n;
            line[used] = '\0';
            int go = 1;
            char *newline;
            while (go == 1 && (newline = strchr(line, '\n')) != NULL) {
                *newline = '\0';
                go = handleCommand(fd, line, &opt, &plugged);
                const size_t rest = used - (size_t)(newline + 1 - line);
                memmove(line, newline + 1, rest + 1);
                used = rest;
            }
            if (go <= 0) {
                status = go < 0;
                break;
            }
            /* A line longer than the buffer is dropped rather than left to block input. */
            if (used == sizeof(line) - 1)
                used = 0;
        }
    }
    if (plugged)
        destroyDevice(fd);
    close(fd);
    return status;
}
