// The scripted headless host. (Placeholder.)
