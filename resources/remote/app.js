"use strict";
// The remote panels' page: logs in over the live connection, draws every panel of the line as the program
// draws it (from the layout data the program makes of its own tables), and sends an operator's key presses.
// The token never leaves this page's memory except in the login message: it is taken from the address's
// fragment once and the fragment is removed at once.

const kStatusMs = 2000; // the status line shows a text told for this long (the desktop's Timer4)
const kRetryMs = [250, 500, 1000, 2000, 4000]; // waits before the live connection is made again
const kRefusalMs = 5000; // a refused press is shown this long
const kKeptPaints = 256;
// The page's own spacing (app.css): around the panels, between them, and a caption's height.
const kPad = 12;
const kGap = 16;
const kCaption = 24;

const page = {
    layouts: null,
    socket: null,
    token: "",
    role: "",
    retry: 0,
    retryTimer: 0,
    scale: "100", // a percentage of the program's steps, or "fit"
    views: new Map(), // panel number -> PanelView
    order: [], // panel numbers in the line's order
    focused: null, // the panel that the PC keyboard presses keys on
    held: new Map(), // KeyboardEvent.code -> {panel, vk} of keys held down
};

// When each display picture was painted (milliseconds since the epoch): the performance report reads them.
window.zenirPaints = [];

function $(id) {
    return document.getElementById(id);
}

function make(tag, cls, parent) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (parent) parent.appendChild(e);
    return e;
}

function send(message) {
    if (page.socket && page.socket.readyState === WebSocket.OPEN) page.socket.send(JSON.stringify(message));
}

// ---- The PC keyboard: the physical key (KeyboardEvent.code) as a Windows virtual-key code, as the program
// binds its keys to physical keys whatever the layout and Shift.

const kNamedCodes = {
    Escape: 27, Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, Space: 32, PageUp: 33, PageDown: 34,
    End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46,
    NumpadMultiply: 106, NumpadAdd: 107, NumpadSubtract: 109, NumpadDivide: 111,
};
// The numeric pad's digits with Num Lock off: Insert, End, Down, PageDown, Left, Clear, Right, Home, Up, PageUp.
const kPadNavigation = [45, 35, 40, 34, 37, 12, 39, 36, 38, 33];

function virtualKey(e) {
    const c = e.code;
    const numLock = e.getModifierState && e.getModifierState("NumLock");
    let m;
    if ((m = /^Key([A-Z])$/.exec(c))) return m[1].charCodeAt(0);
    if ((m = /^Digit([0-9])$/.exec(c))) return 48 + Number(m[1]);
    if ((m = /^F([0-9]{1,2})$/.exec(c)) && Number(m[1]) >= 1 && Number(m[1]) <= 12) return 111 + Number(m[1]);
    if ((m = /^Numpad([0-9])$/.exec(c))) return numLock ? 96 + Number(m[1]) : kPadNavigation[Number(m[1])];
    if (c === "NumpadDecimal") return numLock ? 110 : 46;
    return kNamedCodes[c] || 0;
}

// ---- Scale: the program's steps, or the largest factor at which every panel fits the window.

function factor() {
    if (page.scale !== "fit") return Number(page.scale) / 100;
    const sizes = page.order.filter((n) => page.views.has(n)).map((n) => page.views.get(n).layout.size);
    const room = { w: window.innerWidth - 2 * kPad, h: window.innerHeight - $("bar").offsetHeight - 2 * kPad };
    let lo = 0.25;
    let hi = 4;
    for (let i = 0; i < 20; ++i) {
        const f = (lo + hi) / 2;
        if (fits(sizes, f, room)) lo = f;
        else hi = f;
    }
    return lo;
}

// Whether the panels at `f`, wrapped into rows as the page lays them out, fit the room.
function fits(sizes, f, room) {
    let height = 0;
    let rowWidth = -1;
    let rowHeight = 0;
    for (const [w, h] of sizes) {
        const pw = w * f;
        const ph = h * f + kCaption;
        if (pw > room.w) return false;
        if (rowWidth >= 0 && rowWidth + kGap + pw <= room.w) {
            rowWidth += kGap + pw;
            rowHeight = Math.max(rowHeight, ph);
            continue;
        }
        if (rowWidth >= 0) height += rowHeight + kGap;
        rowWidth = pw;
        rowHeight = ph;
    }
    return height + rowHeight <= room.h;
}

// A length on the panel in CSS pixels, on a device pixel's edge.
function px(v, f) {
    const dpr = window.devicePixelRatio || 1;
    return Math.floor(v * f * dpr + 1e-6) / dpr;
}

function place(e, box, f) {
    const left = px(box[0], f);
    const top = px(box[1], f);
    e.style.left = left + "px";
    e.style.top = top + "px";
    if (box[2] > 0) e.style.width = px(box[0] + box[2], f) - left + "px";
    if (box[3] > 0) e.style.height = px(box[1] + box[3], f) - top + "px";
}

// ---- The display: the program's picture with each drawing pixel a block of whole device pixels, device pixel
// x showing drawing pixel x / (scale x device pixel ratio) rounded down, as the desktop draws it.

function drawDots(canvas, picture, f) {
    const dpr = window.devicePixelRatio || 1;
    const k = f * dpr;
    const cssW = Math.ceil(picture.width * f - 1e-9);
    const cssH = Math.ceil(picture.height * f - 1e-9);
    const w = Math.ceil(cssW * dpr - 1e-9);
    const h = Math.ceil(cssH * dpr - 1e-9);
    canvas.width = w;
    canvas.height = h;
    canvas.style.width = w / dpr + "px";
    canvas.style.height = h / dpr + "px";
    const ctx = canvas.getContext("2d");
    ctx.imageSmoothingEnabled = false;
    // A whole factor that fills the canvas exactly is the browser's own nearest-pixel drawing; otherwise
    // (the canvas one device pixel larger, or a factor between whole ones) the pixels are placed here.
    if (Number.isInteger(k) && w === picture.width * k && h === picture.height * k) {
        ctx.drawImage(picture, 0, 0, picture.width * k, picture.height * k);
        return;
    }
    const source = document.createElement("canvas");
    source.width = picture.width;
    source.height = picture.height;
    const sctx = source.getContext("2d");
    sctx.drawImage(picture, 0, 0);
    const from = sctx.getImageData(0, 0, picture.width, picture.height).data;
    const out = ctx.createImageData(w, h);
    const to = out.data;
    const sx = new Int32Array(w);
    for (let x = 0; x < w; ++x) sx[x] = Math.min(picture.width - 1, Math.floor(x / k + 1e-9));
    for (let y = 0; y < h; ++y) {
        const row = Math.min(picture.height - 1, Math.floor(y / k + 1e-9)) * picture.width;
        for (let x = 0; x < w; ++x) {
            const s = (row + sx[x]) * 4;
            const d = (y * w + x) * 4;
            to[d] = from[s];
            to[d + 1] = from[s + 1];
            to[d + 2] = from[s + 2];
            to[d + 3] = from[s + 3];
        }
    }
    ctx.putImageData(out, 0, 0);
}

// An image of the page's own: loaded again a few times when the server had no room for one more connection
// (it holds each computer to a few at once, and a browser opens several to load a page).
function picture(img, src, tries = 0) {
    img.onerror = () => {
        if (tries >= 8) return;
        setTimeout(() => {
            img.removeAttribute("src");
            picture(img, src, tries + 1);
        }, 200 * (tries + 1));
    };
    img.src = src;
}

function decodePicture(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return createImageBitmap(new Blob([bytes], { type: "image/png" }), {
        colorSpaceConversion: "none",
        premultiplyAlpha: "none",
    });
}

// ---- One panel of the line.

const kClockTexts = { lblDate: "pcDate", lblTime: "pcTime", lblZEV_Date: "deviceDate", lblZEV_Time: "deviceTime" };

class PanelView {
    constructor(number) {
        this.number = number;
        this.root = make("section", "panel");
        this.root.tabIndex = 0;
        this.root.dataset.panel = number;
        this.caption = make("h2", "caption", this.root);
        this.face = make("div", "face", this.root);
        this.state = {};
        this.layoutKey = null;
        this.picture = null; // the display's decoded picture
        this.pictureText = "";
        this.decodes = 0;
        this.told = null;
        this.statusTimer = 0;
        this.root.addEventListener("focus", () => focusPanel(number));
        this.root.addEventListener("pointerdown", () => this.root.focus());
        this.setLayout("start");
    }

    setLayout(key) {
        this.layoutKey = key;
        this.layout = key === "start" ? page.layouts.start : page.layouts.models[key];
        const l = this.layout;
        this.face.textContent = "";
        this.parts = [];
        this.pictureImg = make("img", "picture", this.face);
        picture(this.pictureImg, l.picture);
        this.pictureImg.alt = "";
        this.pictureImg.draggable = false;
        this.parts.push([this.pictureImg, [0, 0, l.size[0], l.size[1]]]);
        this.keys = [];
        this.faceImages = [];
        const over = l.keys.length > 0 && l.keys[0].flat; // round keys lie over the display
        if (!over) this.addKeys();
        this.canvas = make("canvas", "display", this.face);
        this.canvas.width = 0;
        this.canvas.height = 0;
        this.parts.push([this.canvas, [l.display[0], l.display[1], 0, 0]]);
        this.lost = make("div", "lost", this.face);
        const lostImg = make("img", "", this.lost);
        picture(lostImg, l.lost[4]);
        lostImg.alt = "";
        lostImg.draggable = false;
        this.parts.push([this.lost, l.lost]);
        lostImg.addEventListener("load", () => this.sizeImage(lostImg));
        this.faceImages.push(lostImg);
        this.status = make("div", "line status", this.face);
        this.parts.push([this.status, l.status, l.status[3]]);
        if (over) this.addKeys();
        this.clockTexts = {};
        for (const part of l.clockParts) {
            const e = make("div", part.text === null ? "shape" : "clock-text", this.face);
            if (part.text !== null) {
                e.textContent = part.text;
                e.style.color = part.colour;
                this.clockTexts[part.id] = [e, part.text];
            }
            this.parts.push([e, part.box, part.font]);
        }
        this.slave = make("div", "line slave", this.face);
        this.parts.push([this.slave, l.slave, l.slave[3]]);
        this.rescale();
    }

    addKeys() {
        for (const key of this.layout.keys) {
            const b = make("button", key.flat ? "key flat" : "key", this.face);
            b.type = "button";
            b.title = key.help;
            b.dataset.key = key.id;
            b.tabIndex = -1;
            const img = make("img", "", b);
            picture(img, key.face);
            img.alt = key.help;
            img.draggable = false;
            img.addEventListener("load", () => this.sizeImage(img));
            this.faceImages.push(img);
            this.parts.push([b, key.box]);
            this.keys.push(key);
            pressable(b, this.number, key.id);
        }
    }

    sizeImage(img) {
        if (!img.naturalWidth) return;
        const f = factor();
        img.style.width = px(img.naturalWidth, f) + "px";
        img.style.height = px(img.naturalHeight, f) + "px";
    }

    // Whether a PC key does anything on this panel: a key of its keypad, or one of the hot keys that work here.
    takes(vk) {
        return page.layouts.pcHotKeys.includes(vk) || this.keys.some((k) => k.pc.includes(vk));
    }

    rescale() {
        const f = factor();
        const l = this.layout;
        this.face.style.width = px(l.size[0], f) + "px";
        this.face.style.height = px(l.size[1], f) + "px";
        for (const [e, box, fontPx] of this.parts) {
            place(e, box, f);
            if (fontPx) e.style.fontSize = px(fontPx, f) + "px";
        }
        for (const img of this.faceImages) this.sizeImage(img);
        if (this.picture) drawDots(this.canvas, this.picture, f);
    }

    update(s) {
        const key = s.identified && page.layouts.models[s.model] ? String(s.model) : "start";
        if (key !== this.layoutKey) this.setLayout(key);
        this.state = s;
        this.caption.textContent = s.caption;
        this.lost.classList.toggle("shown", !!s.lost);
        this.slave.textContent = s.slave;
        this.slave.classList.toggle("shown", !!s.slaveVisible);
        for (const [id, [e, text]] of Object.entries(this.clockTexts)) {
            const value = s[kClockTexts[id]];
            e.textContent = value ? value : text;
        }
        this.showStatus(s);
        if (s.display && s.display !== this.pictureText) this.showPicture(s.display);
    }

    // The status line: a text told shows for its time, then the standing text, else nothing until the pointer
    // is over it. A text told before this page saw the panel is not told again.
    showStatus(s) {
        const fresh = this.told !== null && s.statusTold !== this.told;
        this.told = s.statusTold;
        if (fresh) {
            clearTimeout(this.statusTimer);
            this.statusTimer = setTimeout(() => {
                this.statusTimer = 0;
                this.showStatus(this.state);
            }, kStatusMs);
        }
        const telling = this.statusTimer !== 0;
        const text = telling || !s.standing ? s.status : s.standing;
        this.status.textContent = text;
        this.status.classList.toggle("shown", telling || !!s.standing);
    }

    showPicture(text) {
        this.pictureText = text;
        const mine = ++this.decodes;
        decodePicture(text).then(
            (bitmap) => {
                if (mine !== this.decodes) return bitmap.close();
                if (this.picture) this.picture.close();
                this.picture = bitmap;
                drawDots(this.canvas, bitmap, factor());
                requestAnimationFrame(() => {
                    window.zenirPaints.push({ panel: this.number, at: performance.timeOrigin + performance.now() });
                    if (window.zenirPaints.length > kKeptPaints) window.zenirPaints.shift();
                });
            },
            () => {}
        );
    }
}

// A drawn key: down when touched or clicked, up when let go; only an operator's presses are sent.
function pressable(button, panel, key) {
    let down = false;
    const release = () => {
        if (!down) return;
        down = false;
        button.classList.remove("down");
        send({ type: "key", panel, key, down: false });
    };
    button.addEventListener("pointerdown", (e) => {
        if (page.role !== "operator" || e.button > 0) return;
        e.preventDefault();
        button.setPointerCapture(e.pointerId);
        down = true;
        button.classList.add("down");
        focusPanel(panel);
        send({ type: "key", panel, key, down: true });
    });
    button.addEventListener("pointerup", release);
    button.addEventListener("pointercancel", release);
    button.addEventListener("lostpointercapture", release);
    button.addEventListener("contextmenu", (e) => e.preventDefault());
}

function focusPanel(number) {
    page.focused = number;
    for (const view of page.views.values()) view.root.classList.toggle("focused", view.number === number);
}

function keyPanel() {
    if (page.views.has(page.focused)) return page.views.get(page.focused);
    return page.order.length ? page.views.get(page.order[0]) : null;
}

function onKeyDown(e) {
    if (e.target instanceof HTMLInputElement || page.role !== "operator") return;
    const view = keyPanel();
    const vk = virtualKey(e);
    if (!view || !vk || !view.takes(vk)) return;
    e.preventDefault();
    if (e.repeat || page.held.has(e.code)) return;
    page.held.set(e.code, { panel: view.number, vk });
    send({ type: "pckey", panel: view.number, vk, down: true });
}

function onKeyUp(e) {
    const held = page.held.get(e.code);
    if (!held) return;
    e.preventDefault();
    page.held.delete(e.code);
    send({ type: "pckey", panel: held.panel, vk: held.vk, down: false });
}

function releaseKeys() {
    for (const held of page.held.values()) send({ type: "pckey", panel: held.panel, vk: held.vk, down: false });
    page.held.clear();
}

// ---- The line's panels.

function showPanels(list) {
    page.order = list.map((p) => p.panel);
    const container = $("panels");
    for (const [number, view] of page.views) {
        if (!page.order.includes(number)) {
            view.root.remove();
            page.views.delete(number);
        }
    }
    for (const p of list) {
        let view = page.views.get(p.panel);
        if (!view) {
            view = new PanelView(p.panel);
            page.views.set(p.panel, view);
        }
        view.root.classList.toggle("main", !!p.main);
        container.appendChild(view.root); // in the line's order
    }
    if (!page.views.has(page.focused)) focusPanel(page.order.length ? page.order[0] : null);
    if (page.scale === "fit") rescaleAll();
}

function clearPanels() {
    page.views.clear();
    page.order = [];
    $("panels").textContent = "";
}

function rescaleAll() {
    for (const view of page.views.values()) view.rescale();
}

// ---- Messages.

function notice(text, ms) {
    for (const e of $("notices").children) if (e.textContent === text) return;
    const e = make("p", "notice", $("notices"));
    e.textContent = text;
    if (ms) setTimeout(() => e.remove(), ms);
}

// The login box; a refusal given replaces the one shown (a new connection keeps it).
function showLogin(refusal) {
    $("login").classList.add("shown");
    if (refusal !== undefined) $("refusal").textContent = refusal;
    $("token").focus();
}

function loggedIn(role) {
    page.role = role;
    page.retry = 0;
    document.body.classList.toggle("viewer", role !== "operator");
    $("role").textContent = role === "operator" ? "оператор" : "наблюдатель";
    $("login").classList.remove("shown");
    $("refusal").textContent = "";
}

function refusedLogin(m) {
    page.token = "";
    page.role = "";
    $("role").textContent = "";
    clearPanels();
    const wait = m.wait_ms ? " Следующая попытка через " + Math.ceil(m.wait_ms / 1000) + " с." : "";
    showLogin("Ключ доступа не подошёл." + wait);
}

const utf8 = new TextDecoder();

function onMessage(event) {
    let m;
    try {
        // The states may come in binary frames: JSON as UTF-8 all the same.
        m = JSON.parse(typeof event.data === "string" ? event.data : utf8.decode(event.data));
    } catch (error) {
        return;
    }
    switch (m.type) {
        case "login":
            if (m.ok) loggedIn(m.role);
            else refusedLogin(m);
            break;
        case "panels":
            showPanels(m.list);
            break;
        case "panel": {
            const view = page.views.get(m.panel);
            if (view) view.update(m);
            break;
        }
        case "refused":
            notice("Отказано: " + m.why, kRefusalMs);
            break;
        case "notice":
            notice(m.text, 0);
            break;
    }
}

// ---- The live connection: shown lost at once, made again by itself.

function setLink(up) {
    document.body.classList.toggle("offline", !up);
    $("link").className = up ? "link-up" : "link-down";
    $("link").textContent = up ? "Связь с программой есть" : "Нет связи с программой";
}

function connect() {
    clearTimeout(page.retryTimer);
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(scheme + "//" + location.host + "/live");
    page.socket = socket;
    socket.binaryType = "arraybuffer";
    socket.addEventListener("open", () => {
        setLink(true);
        if (page.token) send({ type: "login", token: page.token });
        else showLogin();
    });
    socket.addEventListener("message", onMessage);
    socket.addEventListener("close", () => {
        if (page.socket !== socket) return;
        page.socket = null;
        page.held.clear();
        setLink(false);
        const wait = kRetryMs[Math.min(page.retry, kRetryMs.length - 1)];
        page.retry += 1;
        page.retryTimer = setTimeout(connect, wait);
    });
}

function onLogin(e) {
    e.preventDefault();
    page.token = $("token").value.trim();
    $("token").value = "";
    if (!page.token) return;
    $("refusal").textContent = "";
    if (page.socket && page.socket.readyState === WebSocket.OPEN) send({ type: "login", token: page.token });
    else connect();
}

// The token given in the address's fragment: taken, and the fragment removed from the address bar and history.
function tokenFromAddress() {
    const m = /(?:^#|&)token=([^&]*)/.exec(location.hash);
    if (!m) return "";
    history.replaceState(null, "", location.pathname + location.search);
    try {
        return decodeURIComponent(m[1]);
    } catch (error) {
        return "";
    }
}

function setUpScale() {
    const select = $("scale");
    for (const s of page.layouts.scales) {
        const o = make("option", "", select);
        o.value = String(s);
        o.textContent = s + " %";
    }
    const fit = make("option", "", select);
    fit.value = "fit";
    fit.textContent = "по окну";
    select.value = page.scale;
    select.addEventListener("change", () => {
        page.scale = select.value;
        rescaleAll();
    });
    window.addEventListener("resize", rescaleAll); // also a change of the device pixel ratio (zoom)
}

async function start() {
    page.token = tokenFromAddress();
    setLink(false);
    $("login").addEventListener("submit", onLogin);
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", releaseKeys);
    window.addEventListener("hashchange", () => {
        const token = tokenFromAddress();
        if (!token) return;
        page.token = token;
        if (page.socket && page.socket.readyState === WebSocket.OPEN) send({ type: "login", token });
    });
    for (let tries = 0; !page.layouts; ++tries) {
        try {
            const answer = await fetch("/layouts.json", { cache: "no-store", credentials: "omit" });
            page.layouts = await answer.json();
        } catch (error) {
            await new Promise((done) => setTimeout(done, kRetryMs[Math.min(tries, kRetryMs.length - 1)]));
        }
    }
    setUpScale();
    connect();
}

start();
