#!/usr/bin/env python3
"""The register's web view in a real browser (headless Chromium through Selenium),
against talvik-register serve on the fixture tree: on SQLite the user who started it
opens the printed address; on PostgreSQL (run under tests/with-postgresql.sh) an
officer and a worker log in with their own roles. The whole path is walked with the
keyboard. Exit 77 when the browser is not installed."""

import argparse
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

SHOTS = os.environ.get("TALVIK_SHOTS", "/work/shots/web")

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support import expected_conditions
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIP: python3-selenium is not installed (scripts/install-deps.sh)")
    sys.exit(77)
for program in ("chromium", "chromedriver"):
    if not shutil.which(program):
        print(f"SKIP: {program} is not installed (chromium, chromium-driver; scripts/install-deps.sh)")
        sys.exit(77)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def browser(language="en-US,en"):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,900",
                     "--disable-dev-shm-usage", "--no-first-run", "--disable-extensions",
                     "--lang=" + language.split(",")[0]):
        options.add_argument(argument)
    # What the browser sends as Accept-Language.
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


def serve(program, register, folder, env):
    process = subprocess.Popen([program, "--register", register, "serve", "--listen", "127.0.0.1:0"], cwd=folder,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    lines = []
    for line in process.stdout:
        lines.append(line.strip())
        if line.startswith("Stop with"):
            break
    else:
        raise SystemExit("serve did not start: " + process.stderr.read())
    address = next(word for line in lines for word in line.split() if word.startswith("http"))
    return process, address


def report(program, register, folder, env):
    text = subprocess.run([program, "--register", register, "report", "--format", "csv"], cwd=folder, env=env,
                          check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(text)))


def press(driver, *keys):
    driver.switch_to.active_element.send_keys(*keys)


def leave(driver, element, *keys):
    """Sends keys that leave the page (Enter on a link or in a form) and waits until the
    browser has left it: a key press returns before the next page is there."""
    page = driver.find_element(By.TAG_NAME, "html")
    element.send_keys(*keys)
    WebDriverWait(driver, 60).until(expected_conditions.staleness_of(page))


def tab_to(driver, text, limit=80):
    """Tabs until the element with this text (or value) holds the focus."""
    for _ in range(limit):
        press(driver, Keys.TAB)
        element = driver.switch_to.active_element
        if element.text.strip() == text or element.get_attribute("value") == text:
            return element
    raise AssertionError(f"the keyboard never reached '{text}'")


def table(driver, table_id):
    rows = driver.find_elements(By.CSS_SELECTOR, f"#{table_id} tbody tr")
    return [[cell.text for cell in row.find_elements(By.CSS_SELECTOR, "th, td")] for row in rows]


def check_workers_table(driver, expected, year):
    shown = table(driver, "workers")
    wanted = [r for r in expected if int(r["year"]) == year]
    check(len(shown) == len(wanted), f"workers table of {year}: {len(shown)} rows, report {len(wanted)}")
    for cells, row in zip(shown, wanted):
        check(cells[0] == row["user_id"] and cells[1] == row["year"] and cells[2] == row["measurements"],
              f"row {cells[:3]} against {row}")
        for column, key in ((3, "alpha_uSv"), (4, "beta_uSv"), (5, "total_uSv"), (8, "five_year_uSv")):
            check(abs(float(cells[column]) - float(row[key]) / 1000) < 0.0006, f"{key} {cells[column]} vs {row[key]}")
        check(cells[6] == row["alpha_bdl"] and cells[7] == row["beta_bdl"], f"below-limit counts {cells[6:8]}")
        check(cells[9].startswith(row["status"]), f"status {cells[9]} vs {row['status']}")


def check_worker_page(driver, user):
    check(driver.find_element(By.TAG_NAME, "h1").text == f"User {user}", "the worker's page")
    plot = driver.find_element(By.ID, "plot")
    natural = driver.execute_script("return [arguments[0].naturalWidth, arguments[0].naturalHeight]", plot)
    check(natural == [640, 360], f"the plot's SVG is drawn at 640 x 360, not {natural}")
    check(plot.size["width"] > 300, f"the plot is shown {plot.size}")
    check(len(table(driver, "measurements")) > 0, "the year's measurements")


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


def refused(url, cookie):
    request = urllib.request.Request(url, headers={"Cookie": cookie})
    try:
        with urllib.request.build_opener(NoRedirect).open(request) as answer:
            return answer.status, answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode()


def cookie_of(driver):
    return "; ".join(f"{c['name']}={c['value']}" for c in driver.get_cookies())


def log_out(driver):
    leave(driver, tab_to(driver, "Log out"), Keys.ENTER)


def sqlite_path(args, root, env):
    register = os.path.join(root, "DATA", "register.sqlite")
    subprocess.run([args.register_program, "--register", register, "scan"], cwd=root, env=env, capture_output=True)
    expected = report(args.register_program, register, root, env)
    process, address = serve(args.register_program, register, root, env)
    base = address.split("?")[0]
    driver = browser()
    try:
        driver.get(base + "workers")
        check("Open the register from its address" in driver.page_source, "without the token: how to open it")
        check("mSv" not in driver.page_source, "without the token no dose")
        driver.get(address)
        years = sorted({int(r["year"]) for r in expected}, reverse=True)
        check(driver.current_url == base + "workers", f"the token left the address: {driver.current_url}")
        check_workers_table(driver, expected, years[0])
        driver.save_screenshot(os.path.join(SHOTS, "sqlite-workers.png"))
        leave(driver, tab_to(driver, "17"), Keys.ENTER)
        check_worker_page(driver, 17)
        # The same table in US units, by its link; the next pages keep them.
        driver.get(base + "workers")
        leave(driver, tab_to(driver, "US units"), Keys.ENTER)
        heads = [cell.text for cell in driver.find_elements(By.CSS_SELECTOR, "#workers thead th")]
        check("Total (mrem)" in heads and not any("mSv" in head for head in heads), f"US units heads: {heads}")
        wanted = {r["user_id"]: r for r in expected if int(r["year"]) == years[0]}
        for cells in table(driver, "workers"):
            check(abs(float(cells[5]) - float(wanted[cells[0]]["total_uSv"]) / 10) < 0.06,
                  f"total of {cells[0]} in mrem: {cells[5]}")
        driver.save_screenshot(os.path.join(SHOTS, "sqlite-workers-us.png"))
        leave(driver, tab_to(driver, "17"), Keys.ENTER)
        check("Summe" not in driver.page_source and "Total (mrem)" in driver.page_source, "the worker in US units")
        cookie = cookie_of(driver)
        log_out(driver)
        check("Open the register from its address" in driver.page_source, "logout ends on the page that says how")
        status, _ = refused(base + "workers/17", cookie)
        check(status == 401, f"the old cookie after logout: {status}")
        # A browser that prefers German reads German pages, with the decimal comma.
        german = browser("de-DE,de,en")
        try:
            german.get(address)
            german.get(base + "workers/17")
            check(german.find_element(By.TAG_NAME, "html").get_attribute("lang") == "de", "lang=de")
            check(german.find_element(By.TAG_NAME, "h1").text == "Benutzer-ID 17", "the worker's page in German")
            check("Summe (mSv)" in german.page_source and "US-Einheiten" in german.page_source, "German heads")
            check(all("," in cells[3] for cells in table(german, "years")), "German decimal comma")
            german.save_screenshot(os.path.join(SHOTS, "sqlite-worker-de.png"))
            german.execute_script("document.getElementById('plot').scrollIntoView()")
            german.save_screenshot(os.path.join(SHOTS, "sqlite-worker-de-plot.png"))
        finally:
            german.quit()
    finally:
        driver.quit()
        process.terminate()
        process.wait()


def psql(env, sql):
    subprocess.run(["psql", "-v", "ON_ERROR_STOP=1", "-q", "-c", sql], env=env, check=True, capture_output=True)


def postgresql_path(args, root, env):
    register = "postgresql:///" + env.get("PGDATABASE", "postgres")
    subprocess.run([args.register_program, "--register", register, "scan"], cwd=root, env=env, capture_output=True)
    expected = report(args.register_program, register, root, env)
    # The roles of a site, as talvik-register grant makes them: the server's login
    # role may only become the persons'.
    psql(env, "CREATE ROLE talvik_web LOGIN PASSWORD 'web-pass';"
              "CREATE ROLE officer LOGIN PASSWORD 'officer-pass';"
              "CREATE ROLE worker17 LOGIN PASSWORD 'worker-pass';")
    for grant in (["officer", "officer"], ["worker", "worker17", "--user", "17"], ["web", "talvik_web"]):
        subprocess.run([args.register_program, "--register", register, "grant"] + grant, cwd=root, env=env,
                       check=True, capture_output=True)
    passfile = os.path.join(root, "pgpass")
    with open(passfile, "w") as f:
        f.write(f"*:*:*:talvik_web:web-pass\n")
    os.chmod(passfile, 0o600)
    server_env = {k: v for k, v in env.items() if k not in ("PGPASSWORD", "PGUSER")}
    server_env["PGPASSFILE"] = passfile
    host = env.get("PGHOST", "localhost")
    process, base = serve(args.register_program,
                          f"postgresql://talvik_web@{host}:{env['PGPORT']}/{env.get('PGDATABASE', 'postgres')}",
                          root, server_env)
    driver = browser()
    try:
        driver.get(base)
        check(driver.current_url == base + "login", f"a visitor is sent to the login: {driver.current_url}")
        driver.save_screenshot(os.path.join(SHOTS, "login.png"))
        # The officer, by keyboard: the name field holds the focus from the start.
        leave(driver, driver.switch_to.active_element, "officer", Keys.TAB, "wrong", Keys.ENTER)
        check("The name or the password is wrong." in driver.page_source, "a wrong password is said")
        leave(driver, driver.find_element(By.ID, "password"), "officer-pass", Keys.ENTER)
        years = sorted({int(r["year"]) for r in expected}, reverse=True)
        check_workers_table(driver, expected, years[0])
        driver.save_screenshot(os.path.join(SHOTS, "workers.png"))
        leave(driver, tab_to(driver, "51"), Keys.ENTER)
        check_worker_page(driver, 51)
        # The server keeps the answers it made while the register is unchanged: what it
        # kept for the officer must reach nobody else. The officer opens the page the
        # worker will ask for, more than once, so that each reading thread keeps it.
        for _ in range(4):
            driver.get(base + "workers/18")
        check(driver.find_element(By.TAG_NAME, "h1").text == "User 18", "the officer reads worker 18's page")
        log_out(driver)
        check(driver.current_url == base + "login", "the officer's logout returns to the login")

        # A worker: their own page, and another's is not found.
        leave(driver, driver.find_element(By.ID, "role"), "worker17", Keys.TAB, "worker-pass", Keys.ENTER)
        shown = table(driver, "workers")
        check(all(cells[0] == "17" for cells in shown) and shown, f"the worker sees only their rows: {shown}")
        leave(driver, tab_to(driver, "17"), Keys.ENTER)
        check_worker_page(driver, 17)
        driver.save_screenshot(os.path.join(SHOTS, "worker.png"))
        link = driver.find_element(By.PARTIAL_LINK_TEXT, "Yearly statement")
        request = urllib.request.Request(link.get_attribute("href"), headers={"Cookie": cookie_of(driver)})
        with urllib.request.urlopen(request) as answer:
            check(answer.read(5) == b"%PDF-", "the worker's yearly statement is a PDF")
        driver.get(base + "workers/18")
        check(driver.find_element(By.TAG_NAME, "h1").text == "Not found", "another worker's page is not found")
        driver.get(base + "workers/99")
        check(driver.find_element(By.TAG_NAME, "h1").text == "Not found", "a page of nobody is not found alike")
        driver.get(base + "workers")
        cookie = cookie_of(driver)
        log_out(driver)
        check(driver.current_url == base + "login", "logout returns to the login page")
        status, body = refused(base + "workers/17", cookie)
        check(status == 303 and "mSv" not in body, f"the old cookie after logout: {status}")
    finally:
        driver.quit()
        process.terminate()
        process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=("sqlite", "postgresql"), required=True)
    parser.add_argument("--register-program", required=True)
    parser.add_argument("--tree-program", required=True)
    args = parser.parse_args()
    os.makedirs(SHOTS, exist_ok=True)
    env = dict(os.environ)
    with tempfile.TemporaryDirectory() as root:
        subprocess.run([args.tree_program, root], check=True)
        if args.kind == "sqlite":
            sqlite_path(args, root, env)
        else:
            if "PGPORT" not in env:
                raise SystemExit("run it under tests/with-postgresql.sh")
            postgresql_path(args, root, env)
    if failures:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
