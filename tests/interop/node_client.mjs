// Drives one of the npm registry's Source RCON clients against a running server: per round, a
// login with the right password and two commands, then a login with a wrong password, each
// bounded in time. Prints one JSON line of counts; what went wrong goes to standard error.
import { createRequire } from "node:module";
import { parseArgs } from "node:util";

const { values: options } = parseArgs({
  options: {
    client: { type: "string" },
    "modules-dir": { type: "string" },
    port: { type: "string" },
    rounds: { type: "string", default: "100" },
    "first-day": { type: "string", default: "1" },
    "timeout-ms": { type: "string", default: "2000" },
    "max-failed-rounds": { type: "string", default: "5" },
  },
});
const host = "127.0.0.1";
const port = Number(options.port);
const timeoutMs = Number(options["timeout-ms"]);
const password = process.env.HOROLANE_RCON_PASSWORD;
const wrongPassword = "not-" + password;
const require = createRequire(options["modules-dir"] + "/");

// A client library's own errors may surface outside the promise it returned: they count
// against the round in which they happen rather than end the run.
let stray = [];
process.on("uncaughtException", (error) => stray.push(String(error)));
process.on("unhandledRejection", (error) => stray.push(String(error)));

function within(promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${timeoutMs} ms`)), timeoutMs);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// A client class built with the password that connects and logs in at once, then sends one
// command at a time.
function connectingClient(Rcon, close) {
  return {
    async login(secret) {
      const connection = new Rcon({ host, port, password: secret, timeout: timeoutMs });
      await connection.connect();
      return { run: (command) => connection.send(command), close: () => close(connection) };
    },
  };
}

// Each adapter: login(password) resolves to a session or rejects; session.run(command)
// resolves to the answer's text; session.close() ends the connection.
const adapters = {
  async "rcon"() {
    const Rcon = require("rcon");
    return {
      login(secret) {
        return new Promise((resolve, reject) => {
          const connection = new Rcon(host, port, secret);
          let authenticated = false;
          let pending = null;
          connection.on("auth", () => {
            authenticated = true;
            resolve({
              run(command) {
                return new Promise((answer) => {
                  pending = answer;
                  connection.send(command);
                });
              },
              close() {
                connection.disconnect();
              },
            });
          });
          connection.on("response", (text) => {
            if (!authenticated || pending === null) return;
            const answer = pending;
            pending = null;
            answer(text);
          });
          connection.on("error", (error) => {
            connection.disconnect();
            reject(error);
          });
          connection.connect();
        });
      },
    };
  },
  async "rcon-client"() {
    const { Rcon } = require("rcon-client");
    return connectingClient(Rcon, (connection) => connection.end().catch(() => {}));
  },
  async "rcon-srcds"() {
    const RCON = require("rcon-srcds").default;
    return {
      async login(secret) {
        const connection = new RCON({ host, port, timeout: timeoutMs });
        try {
          await connection.authenticate(secret);
        } catch (error) {
          if (connection.isConnected()) connection.disconnect().catch(() => {});
          throw error;
        }
        return {
          run: (command) => connection.execute(command),
          close: () => connection.disconnect().catch(() => {}),
        };
      },
    };
  },
  async "dathost-rcon-client"() {
    const { Rcon } = await import(require.resolve("dathost-rcon-client"));
    return connectingClient(Rcon, (connection) => connection.disconnect());
  },
};

async function round(adapter, day, counts) {
  stray = [];
  let session = null;
  try {
    session = await within(adapter.login(password), "login");
    counts.logins += 1;
  } catch (error) {
    console.error(`login failed: ${error}`);
  }
  if (session !== null) {
    try {
      const answer = await within(session.run(`day.set ${day}`), "day.set");
      if (answer === "") {
        counts.commands += 1;
        counts.days.push(day);
      } else {
        console.error(`day.set answered ${JSON.stringify(answer)}`);
      }
      const unknown = await within(session.run("listplayers"), "listplayers");
      if (unknown === "unknown command: listplayers") {
        counts.commands += 1;
      } else {
        console.error(`listplayers answered ${JSON.stringify(unknown)}`);
      }
    } catch (error) {
      console.error(`command failed: ${error}`);
    }
    session.close();
  }
  try {
    const wrong = await within(adapter.login(wrongPassword), "wrong password");
    wrong.close();
    console.error("a wrong password was taken as a login");
  } catch (error) {
    // Each library's own word for a refused login; a lost connection or a time-out is not one.
    if (/authenticat/i.test(String(error))) {
      counts.refusals += 1;
    } else {
      console.error(`wrong password: ${error}`);
    }
  }
  if (stray.length > 0) console.error(`errors outside the calls: ${stray.join("; ")}`);
}

const adapter = await adapters[options.client]();
const counts = { logins: 0, commands: 0, refusals: 0, days: [] };
const rounds = Number(options.rounds);
// A client that fails over and over has said what there is to say: stop rather than wait out
// every round's time-outs.
let failedRounds = 0;
for (let i = 0; i < rounds && failedRounds <= Number(options["max-failed-rounds"]); i += 1) {
  const before = counts.logins + counts.commands + counts.refusals;
  await round(adapter, Number(options["first-day"]) + i, counts);
  if (counts.logins + counts.commands + counts.refusals - before < 4) failedRounds += 1;
}
console.log(JSON.stringify(counts));
process.exit(0);
